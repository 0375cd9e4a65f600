#pragma once
// Registers the front end's public operations for scripts (call Class.op ARGS).
void registerFrontendOperations();

#pragma once
// Makes the public operations of the driving scene's components callable from scripts.
void registerGameplayOperations();

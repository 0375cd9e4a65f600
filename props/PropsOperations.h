#pragma once
// Makes the public operations of the prop components callable from scripts.
void registerPropsOperations();

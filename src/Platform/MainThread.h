#pragma once

// Stores live on the main thread only; every member calls this first.
bool isMainThread();
void assertMainThread();

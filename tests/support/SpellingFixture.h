#pragma once

// Installs the small English dictionary of tests/support/spelling as the one
// every editor checks with, so results are the same on every machine.
void useFixtureSpellingDictionary();

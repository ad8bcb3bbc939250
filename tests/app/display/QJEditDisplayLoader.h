#pragma once

class QJFrameworkLoader;

// The framework as the display test program loaded and prepared it before its
// application object: every test uses this one copy.
QJFrameworkLoader &editDisplayLoader();

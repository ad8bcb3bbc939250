#pragma once

// The web engine's own logging for `cairns edit`: quiet unless asked for.
// Qt WebEngine reports its context (qt.webengine* categories) and Chromium
// writes its own lines (the GPU's, among others) straight to stderr; both are
// set up from the environment when the engine starts, so this runs before the
// application object. A user's own settings of the same variables still win.
class QJWebEngineLogging
{
public:
    // Without verbose: turns the qt.webengine* categories off and Chromium's
    // log level up to fatal only. With verbose: leaves both as they are.
    static void quietUnless(bool verbose);
};

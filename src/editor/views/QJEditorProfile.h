#pragma once

class QWebEngineProfile;

// The editor's own web profile: off the record, without an HTTP cache, with
// the preview image scheme. Made on first use, main thread only; kept for the
// process's life.
class QJEditorProfile
{
public:
    static QWebEngineProfile *shared();
    // The profile if it was made; none otherwise (no web engine started).
    static QWebEngineProfile *existing();
};

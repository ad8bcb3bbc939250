#pragma once

#include <QUrl>

#include <memory>

// Opens web addresses in the user's browser. Addresses come from documents and
// drops, so only http and https are ever handed on, and never through a shell.
// The default opener is the desktop's (QDesktopServices); tests install a fake.
class QJURLOpener
{
public:
    virtual ~QJURLOpener() = default;

    // Hands the address to the browser; answers whether it was taken.
    virtual bool openURL(const QUrl &url) = 0;

    // Opens an http or https address through the installed opener; any other
    // address is logged and ignored (false).
    static bool open(const QUrl &url);

    static std::shared_ptr<QJURLOpener> shared();
    // Installs the opener; nullptr restores the desktop's.
    static void setShared(std::shared_ptr<QJURLOpener> opener);
};

#pragma once

#include <QString>

// The block library. Only the user library folder is answered so far, and it
// answers none until the library folders are made.
class LibController
{
public:
    static QString libPath();
};

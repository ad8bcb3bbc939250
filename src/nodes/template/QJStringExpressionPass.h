#pragma once

#include <QString>

// String comparisons: '%( "abc" == "abc" )%' gives "1", '%("abc" != "ABC")%' "1".
class QJStringExpressionPass
{
public:
    // Answers the number of comparisons evaluated.
    static int replaceStringExpressionsIn(QString &text);
};

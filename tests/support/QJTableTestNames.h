#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A table row's name ("a/b/ counts its empty last component") as a test name:
// letters and digits kept, anything else "_". Rows give their name in `name`.
template <class Row>
std::string tableRowTestName(const testing::TestParamInfo<Row> &info)
{
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

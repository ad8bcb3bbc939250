#pragma once

#include <QList>

// Where the groups of a list go: one under the other below an optional header,
// flipped (y grows downwards from the list's top).
class QJGroupStack
{
public:
    QJGroupStack(int headerHeight, QList<int> groupHeights)
        : m_header(headerHeight), m_heights(std::move(groupHeights))
    {
    }

    // The top of a group: the header's height for the first one.
    int offsetForIndex(int index) const
    {
        int offset = m_header;
        for (int i = 0; i < index && i < m_heights.size(); ++i)
            offset += m_heights.at(i);
        return offset;
    }
    // The end of the last group plus 1 (the header's height plus 1 without
    // groups).
    int listHeight() const { return offsetForIndex(int(m_heights.size())) + 1; }

private:
    int m_header;
    QList<int> m_heights;
};

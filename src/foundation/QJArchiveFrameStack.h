#pragma once

#include <cstddef>
#include <deque>

// The objects a coder is in the middle of, innermost last. A frame popped is
// kept with its room and cleared when pushed again, so an archive of
// thousands of objects allocates for as many frames as it nests deep. Frames
// never move: one stays put while the values read or written into it push
// frames of their own.
template <class Frame>
class QJArchiveFrameStack
{
public:
    Frame &push()
    {
        if (m_size == m_frames.size())
            m_frames.emplace_back();
        Frame &frame = m_frames[m_size++];
        frame.clear();
        return frame;
    }
    void pop() { --m_size; }

    Frame &back() { return m_frames[m_size - 1]; }
    const Frame &back() const { return m_frames[m_size - 1]; }
    Frame &front() { return m_frames.front(); }
    std::size_t size() const { return m_size; }

private:
    std::deque<Frame> m_frames;
    std::size_t m_size = 0;
};

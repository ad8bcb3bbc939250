#include "nodes/QJSharedTexts.h"

#include <array>
#include <mutex>

namespace {

// Nodes are built on the thread that reads their page.
struct Remembered
{
    std::mutex lock;
    std::array<QString, 8> texts;
    std::size_t next = 0; // the slot the next new text takes
};

Remembered &remembered()
{
    static Remembered state;
    return state;
}

} // namespace

QString QJSharedTexts::shared(const QString &text)
{
    // An empty text is either null or not, which a shared one would not keep.
    if (text.isEmpty())
        return text;
    Remembered &state = remembered();
    std::lock_guard guard(state.lock);
    for (const QString &known : state.texts) {
        if (known.size() == text.size() && known == text)
            return known;
    }
    state.texts[state.next] = text;
    state.next = (state.next + 1) % state.texts.size();
    return text;
}

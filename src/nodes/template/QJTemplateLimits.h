#pragma once

#include <cstdint>

// The bounds that keep template rendering finite on any input, in one place: the
// smart-info rounds of the callers, the size a rendered text may reach (the repeat
// expansion shares it), and the time one regular-expression attempt may take.
class QJTemplateLimits
{
public:
    // A value holding its own token makes every round replace something.
    static constexpr int maxSmartInfoRounds = 10;
    // UTF-16 units. A value holding its token k times multiplies the text by k each
    // round, so the rounds alone would still allow gigabytes.
    static constexpr int maxTextLength = 8388608;
    // ICU time-limit units (about 10,000 matcher steps each) for one attempt at one
    // candidate; a generous bound, since the scans only ask ICU where a match can be.
    static constexpr int32_t defaultMatchTimeLimit = 5000;

    // The limit in force on this thread.
    static int32_t matchTimeLimit();

    // Lowers or raises the limit on this thread for the lifetime of the object, so a
    // test can show which candidates a slow attempt skips.
    class MatchTimeLimitScope
    {
    public:
        explicit MatchTimeLimitScope(int32_t limit);
        ~MatchTimeLimitScope();
        MatchTimeLimitScope(const MatchTimeLimitScope &) = delete;
        MatchTimeLimitScope &operator=(const MatchTimeLimitScope &) = delete;

    private:
        int32_t m_previous;
    };
};

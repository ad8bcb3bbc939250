#include "QJTemplateLimits.h"

namespace {
// Per thread, so that renders on other threads never see a test's override.
thread_local int32_t t_matchTimeLimit = QJTemplateLimits::defaultMatchTimeLimit;
}

int32_t QJTemplateLimits::matchTimeLimit()
{
    return t_matchTimeLimit;
}

QJTemplateLimits::MatchTimeLimitScope::MatchTimeLimitScope(int32_t limit)
    : m_previous(t_matchTimeLimit)
{
    t_matchTimeLimit = limit;
}

QJTemplateLimits::MatchTimeLimitScope::~MatchTimeLimitScope()
{
    t_matchTimeLimit = m_previous;
}

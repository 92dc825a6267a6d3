#pragma once

#include <cstdint>

// A fixed linear congruential sequence, so every run builds the same model on every platform.
class Sequence
{
public:
    explicit Sequence(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next(std::uint32_t bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % bound;
    }

private:
    std::uint32_t m_state;
};

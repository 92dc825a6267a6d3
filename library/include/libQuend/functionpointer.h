#pragma once

#include <functional>
#include <utility>

namespace libQuend {

/// A callable that takes nothing. Hosts run it and may ignore the result.
template <typename R>
class FunctionPointer0
{
public:
    virtual ~FunctionPointer0() = default;
    virtual R call() = 0;
    R operator()() { return call(); }
};

/// A FunctionPointer0 around any C++ callable (lambda, bound member function).
template <typename R>
class CallableFunctionPointer0 : public FunctionPointer0<R>
{
public:
    explicit CallableFunctionPointer0(std::function<R()> callable) : m_callable(std::move(callable)) {}
    R call() override { return m_callable ? m_callable() : R(); }

private:
    std::function<R()> m_callable;
};

} // namespace libQuend

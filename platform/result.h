// The one result type of every layer: a call's value, or the error that stopped it, in the
// manner of std::expected; and TRY, which hands an error up to the caller. DOS calls fail with
// a DosFailure (DosResult), the host's POSIX calls with an errno (SysResult).
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestrelon {

// An error marked as one, for a return where it could be taken for a value (an errno beside a
// count) and for TRY.
template <typename E>
struct Failure {
    explicit Failure(E failed) : error(std::move(failed)) {}
    E error;
};

namespace result_detail {

template <typename G>
inline constexpr bool kIsFailure = false;
template <typename E>
inline constexpr bool kIsFailure<Failure<E>> = true;

// What a Result<T, E> (`Self`) takes as its value.
template <typename U, typename T, typename Self>
concept TakenAsValue =
    std::is_convertible_v<U, T> && !std::is_same_v<std::remove_cvref_t<U>, Self> &&
    !kIsFailure<std::remove_cvref_t<U>>;

// An error is taken without Failure(...) only where it cannot be mistaken: E is no number (an
// errno must be marked) and the value type does not take G too.
template <typename G, typename T, typename E>
concept TakenAsError = !std::is_arithmetic_v<E> && std::is_convertible_v<G, E> &&
                       !std::is_convertible_v<G, T> && !kIsFailure<std::remove_cvref_t<G>>;

template <typename G, typename E>
concept ErrorFrom = std::is_constructible_v<E, G>;

}  // namespace result_detail

template <typename T, typename E>
class [[nodiscard]] Result {
  public:
    template <result_detail::TakenAsValue<T, Result> U = T>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}

    template <result_detail::TakenAsError<T, E> G>
    Result(G&& error) : state_(std::in_place_index<1>, std::forward<G>(error)) {}

    template <result_detail::ErrorFrom<E> G>
    Result(Failure<G> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return state_.index() == 0; }

    // Only on a result that is ok(), and error() only on one that is not; the other throws
    // std::bad_variant_access.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

  private:
    std::variant<T, E> state_;
};

// A call that gives nothing but may fail; a default Result is a success.
template <typename E>
class [[nodiscard]] Result<void, E> {
  public:
    Result() = default;

    template <result_detail::TakenAsError<void, E> G>
    Result(G&& error) : error_(std::in_place, std::forward<G>(error)) {}

    template <result_detail::ErrorFrom<E> G>
    Result(Failure<G> failure) : error_(std::in_place, std::move(failure.error)) {}

    bool ok() const { return !error_.has_value(); }

    // Nothing to give; there for TRY. error() on a success throws std::bad_optional_access.
    void value() const {}
    E& error() & { return error_.value(); }
    const E& error() const& { return error_.value(); }
    E&& error() && { return std::move(error_).value(); }

  private:
    std::optional<E> error_;
};

}  // namespace kestrelon

// TRY(call) gives the value of the Result that `call` returns, or returns its error from the
// enclosing function, whose Result must take that error type. Standard C++ has no expression
// that can return, so this is a statement expression, a GNU extension that GCC and Clang (the
// compilers this project builds with) both have; __extension__ keeps -Wpedantic quiet for this
// one macro. The call is taken as __VA_ARGS__, so that a comma in a lambda's captures or in
// template arguments does not split it. A TRY stands alone: a statement, or the whole of an
// initializer or of a return value; inside a larger expression its return would leave that
// expression half built.
#ifdef TRY
#error "TRY is already defined"
#endif
#define TRY(...)                                                        \
    __extension__({                                                     \
        auto tryResult_ = (__VA_ARGS__);                                \
        if (!tryResult_.ok()) {                                         \
            return ::kestrelon::Failure(std::move(tryResult_).error()); \
        }                                                               \
        std::move(tryResult_).value();                                  \
    })

// The result of a call into the modelled DOS: a value, or the failure that DOS reports.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "platform/dos/dos_error.h"

namespace kestrelon {

template <typename T>
class [[nodiscard]] DosResult {
  public:
    DosResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    DosResult(DosError error) : state_(std::in_place_index<1>, DosFailure{error, std::nullopt}) {
        assert(error != DosError::None);
    }
    DosResult(DosFailure failure) : state_(std::in_place_index<1>, std::move(failure)) {
        assert(failure_().error != DosError::None);
    }

    bool ok() const { return state_.index() == 0; }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const DosFailure& failure() const { return std::get<1>(state_); }
    DosError error() const { return ok() ? DosError::None : failure().error; }

  private:
    const DosFailure& failure_() const { return std::get<1>(state_); }
    std::variant<T, DosFailure> state_;
};

template <>
class [[nodiscard]] DosResult<void> {
  public:
    DosResult() = default;
    DosResult(DosError error) : failure_{error, std::nullopt} {}
    DosResult(DosFailure failure) : failure_(std::move(failure)) {}

    bool ok() const { return failure_.error == DosError::None; }
    const DosFailure& failure() const { return failure_; }
    DosError error() const { return failure_.error; }

  private:
    DosFailure failure_;
};

}  // namespace kestrelon

// The result of a call into the modelled DOS: a value, or the failure that DOS reports.
#pragma once

#include "platform/dos/dos_error.h"
#include "platform/result.h"

namespace kestrelon {

template <typename T>
using DosResult = Result<T, DosFailure>;

}  // namespace kestrelon

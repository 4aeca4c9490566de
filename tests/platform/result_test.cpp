#include "platform/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace kestrelon {
namespace {

enum class Code : uint8_t { Odd = 1, Negative = 2 };

// An error type that a narrower one converts into, as a DOS error code into a DosFailure.
struct Wide {
    Wide(Code failed) : code(failed) {}
    Code code;
};

// An errno is never taken for an error without Failure(...), so a count cannot turn into one;
// an enum is, where the value type cannot take it.
static_assert(!std::is_convertible_v<int, Result<void, int>>);
static_assert(std::is_convertible_v<int, Result<size_t, int>>);
static_assert(std::is_convertible_v<Code, Result<int, Code>>);
static_assert(std::is_convertible_v<Code, Result<int, Wide>>);

Result<int, Code> Half(int n, int& calls) {
    ++calls;
    if (n < 0) {
        return Code::Negative;
    }
    if (n % 2 != 0) {
        return Failure(Code::Odd);
    }
    return n / 2;
}

Result<int, Wide> Quarter(int n, int& calls) {
    const int half = TRY(Half(n, calls));
    return TRY(Half(half, calls));
}

Result<void, Code> BothEven(int a, int b, int& calls) {
    TRY(Half(a, calls));
    TRY(Half(b, calls));
    return {};
}

TEST(Result, HoldsAValueOrAnError) {
    const Result<std::string, Code> value = std::string("C:\\DOS");
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), "C:\\DOS");
    EXPECT_THROW((void)value.error(), std::bad_variant_access);

    const Result<std::string, Code> error = Code::Odd;
    ASSERT_FALSE(error.ok());
    EXPECT_EQ(error.error(), Code::Odd);
    EXPECT_THROW((void)error.value(), std::bad_variant_access);

    // The value type and the error type the same: Failure tells them apart.
    const Result<size_t, int> count = size_t{0};
    const Result<size_t, int> failed = Failure(ENOSPC);
    EXPECT_TRUE(count.ok());
    EXPECT_EQ(count.value(), 0u);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), ENOSPC);
}

TEST(Result, VoidIsASuccessByDefault) {
    const Result<void, int> done;
    EXPECT_TRUE(done.ok());
    EXPECT_THROW((void)done.error(), std::bad_optional_access);
    const Result<void, int> failed = Failure(EACCES);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), EACCES);
    const Result<void, Code> refused = Code::Negative;
    EXPECT_EQ(refused.error(), Code::Negative);
}

TEST(Result, TryGivesTheValueOrReturnsTheFirstErrorAtOnce) {
    struct Case {
        int a;
        int b;
        bool ok;
        Code error;
        int calls;  // the calls made before the first error returned
    };
    const Case cases[] = {
        {8, 4, true, {}, 2},
        {3, 4, false, Code::Odd, 1},
        {6, 4, false, Code::Odd, 2},  // 6 / 2 = 3 fails in the second call
        {-4, 3, false, Code::Negative, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        int calls = 0;
        const Result<int, Wide> quarter = Quarter(c.a, calls);
        ASSERT_EQ(quarter.ok(), c.ok);
        EXPECT_EQ(calls, c.calls);
        if (c.ok) {
            EXPECT_EQ(quarter.value(), c.a / 4);
        } else {
            EXPECT_EQ(quarter.error().code, c.error) << "converted into the caller's error type";
        }
    }
    int calls = 0;
    EXPECT_TRUE(BothEven(2, 4, calls).ok());
    calls = 0;
    const Result<void, Code> odd = BothEven(1, 4, calls);
    ASSERT_FALSE(odd.ok());
    EXPECT_EQ(odd.error(), Code::Odd);
    EXPECT_EQ(calls, 1);
}

Result<std::unique_ptr<int>, Code> Boxed(int n) {
    if (n < 0) {
        return Code::Negative;
    }
    return std::make_unique<int>(n);
}

Result<int, Code> Unboxed(int n) {
    const std::unique_ptr<int> box = TRY(Boxed(n));
    return *box;
}

TEST(Result, CarriesAndHandsOnMoveOnlyValues) {
    Result<std::unique_ptr<int>, Code> boxed = Boxed(7);
    ASSERT_TRUE(boxed.ok());
    const std::unique_ptr<int> taken = std::move(boxed).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
    EXPECT_EQ(Unboxed(5).value(), 5);
    EXPECT_EQ(Unboxed(-1).error(), Code::Negative);
}

}  // namespace
}  // namespace kestrelon

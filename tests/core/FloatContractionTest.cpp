// Products and sums round as written on every processor: a multiply followed by an add is
// never fused into one multiply-add, which rounds once and so differs in the last bit. The
// operands are read through volatile so the compiler cannot fold the expression away; the
// values are chosen so that the product's exact value needs more bits than the type holds.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

template <typename T>
struct ContractionCase {
    T a, b, c;
};

// (1 + e)(1 + e) - 1 = 2e + e², where e² is below the last bit of a product near 1: rounded
// as written the result is 2e, fused it is 2e + e².
template <typename T>
ContractionCase<T> unfusedDiffers() {
    const T e = std::ldexp(T(1), -(std::numeric_limits<T>::digits / 2 + 1));
    return {T(1) + e, T(1) + e, T(-1)};
}

template <typename T>
T multiplyAdd(const ContractionCase<T>& values) {
    volatile T a = values.a, b = values.b, c = values.c;
    return a * b + c;
}

template <typename T>
void expectRoundedAsWritten() {
    const ContractionCase<T> values = unfusedDiffers<T>();
    const T product = values.a * values.b;  // rounded on its own: a statement of its own
    volatile T rounded = product;
    const T written = rounded + values.c;
    ASSERT_NE(written, std::fma(values.a, values.b, values.c)) << "the case does not tell fused from written";
    EXPECT_EQ(multiplyAdd(values), written) << "a*b+c was fused into one multiply-add (build with -ffp-contract=off)";
}

TEST(FloatContraction, MultiplyThenAddRoundsTwiceInFloatAndDouble) {
    expectRoundedAsWritten<float>();
    expectRoundedAsWritten<double>();
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "kernel_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "commands.h"

namespace zelcli {

// strtoll reports overflow through errno but does not clear it, hence the reset. "12x" fails
// because end stops at the x, and 3000000000 fits a long long but fails the int32 range.
int32_t ParseInt(const std::string& text, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // For an empty text end already points at the terminating zero, so the test of *end alone
    // would accept it as 0.
    if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        throw UsageError{std::string(what) + ": not an integer: '" + text + "'"};
    return static_cast<int32_t>(v);
}

MatrixText ParseMatrixText(const std::string& text) {
    MatrixText m;
    std::string cleaned;
    bool comment = false;
    for (char c : text) {
        if (c == '#') comment = true;
        // The comment ends before the newline is appended, so the newline stays as a separator: "1
        // # edge" and "2" on the next line give the weights 1 and 2.
        if (c == '\n') comment = false;
        cleaned += comment || c == ',' || c == ';' ? ' ' : c;
    }
    std::istringstream in(cleaned);
    std::string word;
    // The two words are recognised at any place among the weights, and the last value given wins.
    while (in >> word) {
        if (word == "divisor" || word == "bias") {
            std::string value;
            if (!(in >> value)) throw UsageError{word + " needs a value"};
            (word == "divisor" ? m.divisor : m.bias) = ParseInt(value, word.c_str());
            (word == "divisor" ? m.hasDivisor : m.hasBias) = true;
        } else {
            m.weights.push_back(ParseInt(word, "matrix weight"));
        }
    }
    return m;
}

namespace {

int16_t ToInt16(int32_t v, const char* what) {
    if (v < -32768 || v > 32767) throw UsageError{std::string(what) + ": outside -32768 .. 32767"};
    return static_cast<int16_t>(v);
}

}  // namespace

FilterMatrix BuildMatrix(const MatrixText& m) {
    const size_t count = m.weights.size();
    // Finds the smallest n whose square reaches count: 9 weights stop at n = 3, while 10 stop at n
    // = 4 and fail since 16 is not 10. More than 49 run to n = 8.
    int n = 0;
    while (n <= 7 && static_cast<size_t>(n * n) < count) ++n;
    if (count == 0 || n > 7 || static_cast<size_t>(n * n) != count)
        throw UsageError{"the matrix needs 1, 4, 9, 16, 25, 36 or 49 weights (n x n, n = 1 .. 7), got " +
                         std::to_string(count)};
    FilterMatrix f;
    std::memset(&f, 0, sizeof f);
    f.Size = static_cast<int16_t>(n);
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        f.Matrix[i] = ToInt16(m.weights[i], "matrix weight");
        sum += m.weights[i];
    }
    // Tested before ToInt16 sees the sum, so that the message can suggest giving a divisor.
    if (!m.hasDivisor && (sum < -32768 || sum > 32767))
        throw UsageError{"the weights sum to " + std::to_string(sum) + ", outside -32768 .. 32767: give a divisor"};
    const int32_t divisor = m.hasDivisor ? m.divisor : (sum == 0 ? 1 : static_cast<int32_t>(sum));
    if (divisor == 0) throw UsageError{"divisor: must not be 0"};
    f.Divisor = ToInt16(divisor, "divisor");
    f.Bias = ToInt16(m.bias, "bias");
    return f;
}

}  // namespace zelcli

// Errors of the framework: qd::Error for programming and content errors, the
// always-on QD_CHECK family and the debug-only QD_DCHECK.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace qd {

// A programming or content error with a short English message. Content runs
// guarded, so an Error ends only the piece of content that raised it.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {
[[noreturn]] void checkFailed(const char* file, int line, std::string_view what);

template <typename A, typename B>
[[noreturn]] void checkOpFailed(const char* file, int line, const char* expr, const char* na,
                                const A& a, const char* nb, const B& b) {
  checkFailed(file, line, fmt::format("check {} failed ({} = {}, {} = {})", expr, na, a, nb, b));
}
}  // namespace detail

}  // namespace qd

#define QD_CHECK(cond) \
  ((cond) ? void(0) : ::qd::detail::checkFailed(__FILE__, __LINE__, "check " #cond " failed"))

#define QD_CHECK_OP_(a, b, op)                                                          \
  do {                                                                                  \
    const auto& qd_a_ = (a);                                                            \
    const auto& qd_b_ = (b);                                                            \
    if (!(qd_a_ op qd_b_))                                                              \
      ::qd::detail::checkOpFailed(__FILE__, __LINE__, #a " " #op " " #b, #a, qd_a_, #b, \
                                  qd_b_);                                               \
  } while (0)

#define QD_CHECK_EQ(a, b) QD_CHECK_OP_(a, b, ==)
#define QD_CHECK_NE(a, b) QD_CHECK_OP_(a, b, !=)
#define QD_CHECK_LT(a, b) QD_CHECK_OP_(a, b, <)
#define QD_CHECK_LE(a, b) QD_CHECK_OP_(a, b, <=)

#ifdef NDEBUG
#define QD_DCHECK(cond) ((void)0)
#else
#define QD_DCHECK(cond) QD_CHECK(cond)
#endif

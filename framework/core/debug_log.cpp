// Verbose log, colour conversion and dumps, all printed through the host.
#include "framework/core/debug_log.h"

#include <ctime>
#include <utility>

#include "framework/core/pcall.h"
#include "framework/host/host_services.h"

namespace qd {
namespace {

// Applied in this order, each replacing every occurrence: "</b></font>"
// before "</font>" and "</b>" so a bold coloured run ends with one reset.
constexpr std::pair<std::string_view, std::string_view> kColourTags[] = {
    {"<font color=\"#0598BC\">", "\x1b[34m"},
    {"<font color=\"#0C8F0C\">", "\x1b[32m"},
    {"<font color=\"#CC3131\">", "\x1b[31m"},
    {"<font color='#BE2020'>", "\x1b[31m"},
    {"<font color=\"red\">", "\x1b[31m"},
    {"<font color=\"black\">", "\x1b[0m"},
    {"<font color=\"blue\">", "\x1b[34m"},
    {"<font color=\"green\">", "\x1b[32m"},
    {"<font color=\"#B5BA00\">", "\x1b[33m"},
    {"<font color=\"grey\">", "\x1b[90m"},
    {"<font color='grey'>", "\x1b[90m"},
    {"<b>", "\x1b[1m"},
    {"</b></font>", "\x1b[0m"},
    {"</font>", "\x1b[0m"},
    {"</b>", "\x1b[0m"},
    {"<br>", "\n"},
    {"<br/>", "\n"},
    {"<br />", "\n"},
};

// Copies the text once into a new string and never searches inserted text again. With "a<br>b" and
// "\n", pos is 1, out becomes "a\n", last moves to 5 and the tail "b" follows. `from` must not be
// empty: last would then stop advancing and the loop would not end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = s.find(from);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t last = 0;
  for (; pos != std::string::npos; pos = s.find(from, last)) {
    out.append(s, last, pos - last);
    out.append(to);
    last = pos + from.size();
  }
  out.append(s, last, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string convertColourTags(std::string_view text) {
  std::string s(text);
  // Each tag in the table starts with '<', so text without one can skip all the searches.
  if (s.find('<') == std::string::npos) return s;
  for (const auto& [from, to] : kColourTags) replaceAll(s, from, to);
  return s;
}

void verboseText(int level, std::string_view text) {
  // Tested here as well because a direct caller bypasses the test in verbose(). With the threshold
  // at -1, level 0 prints and level -2 returns.
  if (kVerboseThreshold > level) return;
  double cpu = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  // The text goes in as an argument, not as the format, so a percent sign in it is printed
  // unchanged.
  hostServices().print(fmt::sprintf("[%12.6f] %s", cpu, convertColourTags(text)));
}

void p(const Value& v) { hostServices().print(v.toDebugString()); }

// A value that is neither a map nor a list prints nothing, and so does an empty one.
void pt(const Value& t) {
  HostServices& host = hostServices();
  if (t.isMap()) {
    for (const auto& [key, value] : t.asMap()) {
      host.print(key.toString() + "\t" + value.toDebugString());
    }
  } else if (t.isList()) {
    const ValueList& items = t.asList();
    for (size_t i = 0; i < items.size(); ++i) {
      host.print(std::to_string(i + 1) + "\t" + items[i].toDebugString());
    }
  }
}

void Traceback() { hostServices().print(traceback()); }

}  // namespace qd

// `quendrel replay`: the record read, checked and played through the client.
#include "app/replay_command.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <fmt/format.h>

#include "app/builtin_instance.h"
#include "framework/client/client_entry.h"
#include "framework/core/codec.h"
#include "framework/core/config.h"
#include "framework/host/local/client_recorder.h"
#include "framework/host/local_host_services.h"

namespace qd::app {

namespace {

// The decoded value's shape is proved by replayRecordProblem before an instance is started and
// packets are fed to a ClientRecorder, which prints through writeLine. The later steps index the
// record with few checks of their own and rely on that proof.
constexpr int kBrokenRecord = 1;
// Packets start at index 10, right after the header, so a record of 12 elements holds two.
constexpr size_t kHeaderFields = 10;

int brokenRecord(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "quendrel replay: %s: %s\n", file.c_str(), why.c_str());
  return kBrokenRecord;
}

void writeLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

bool holdsCborList(const Value& text) {
  if (!text.isText()) return false;
  const std::optional<Value> decoded = decodeCbor(text.asText());
  return decoded && decoded->isList();
}

// The winners text of the record's last "GameOver", if it has one.
std::optional<std::string> recordedWinners(const Value& record) {
  // i stays one above the index it reads, so the unsigned counter cannot wrap: with 12 elements it
  // reads 11, then 10, and stops.
  for (size_t i = record.size(); i > kHeaderFields; --i) {
    const Value& entry = record.at(i - 1);
    if (entry.at(2).textOr("") != "GameOver") continue;
    const std::optional<Value> winners = decodeCbor(entry.at(3).asText());
    // A payload that does not decode to text is passed over, and the search goes on to an earlier
    // GameOver.
    if (winners && winners->isText()) return winners->asText();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> replayRecordProblem(const Value& record) {
  if (!record.isList()) return "it is no replay record: not a list";
  // The length is checked before at(2) and at(3) are read. Messages count from one: index 2 is
  // field 3, and the first packet, index 10, is entry 11.
  if (record.size() < kHeaderFields)
    return fmt::format("its header is cut short: {} of {} fields", record.size(), kHeaderFields);
  if (!holdsCborList(record.at(2))) return "header field 3 (the room entry) is no CBOR list";
  if (!holdsCborList(record.at(3))) return "header field 4 (the recorder) is no CBOR list";
  if (record.size() == kHeaderFields) return "it holds no packets";
  for (size_t i = kHeaderFields; i < record.size(); ++i) {
    const Value& e = record.at(i);
    if (!e.isList() || e.size() != 4 || !e.at(0).isInt() || !e.at(1).isBool() ||
        !e.at(2).isText() || !e.at(3).isText())
      return fmt::format("entry {} is no packet [time, isRequest, command, payload]", i + 1);
  }
  return std::nullopt;
}

// CLI11 keeps references to the fields of o and fills them at parsing, so o must outlive that.
CLI::App* addReplayCommand(CLI::App& app, ReplayOptions& o) {
  CLI::App* replay =
      app.add_subcommand("replay", "play back a record of `quendrel play --record` and print its log");
  replay->add_option("file", o.file, "the replay record")->required();
  replay->add_option("--lang", o.lang, "language of the log");
  replay->add_flag("--show", o.show, "show every card and role that the record holds");
  return replay;
}

int runReplay(const ReplayOptions& o) {
  std::ifstream in(o.file, std::ios::binary);
  if (!in) return brokenRecord(o.file, "it cannot be read");
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return brokenRecord(o.file, "it cannot be read");
  const std::optional<Value> record = decodeCbor(bytes.str());
  if (!record) return brokenRecord(o.file, "it is not CBOR: cut short or corrupt");
  if (std::optional<std::string> problem = replayRecordProblem(*record))
    return brokenRecord(o.file, *problem);

  // Both host streams go to stderr, which leaves stdout to the lines of writeLine.
  LocalHostServices host(LocalHostOptions{.log = stderr, .minLevel = LogLevel::Warning,
                                          .out = stderr});
  std::unique_ptr<Instance> instance = startBuiltinInstance(host, std::nullopt);
  if (!instance) return 1;
  if (o.lang) setConfig(Value::map({{"language", *o.lang}}));
  startClientEntry();

  // The recorder's own player, as the record's header has it.
  const Value self = decodeCbor(record->at(3).asText()).value_or(Value::list());
  // The header check proved a list but not the types of its elements, hence the fallbacks to 0 and
  // an empty name.
  ClientRecorder client(static_cast<int>(self.at(0).intOr(0)), self.at(1).textOr(""), writeLine);
  // Set before the first packet is fed, so that the whole replay runs with it.
  if (o.show) {
    ClientEntryScope scope(client.native());
    scope.client().setReplayingShow(true);
  }
  // Log lines are printed as packets are fed, so a failure here can follow partial output.
  if (!replayRecord(client.native(), *record,
                    [&](std::string_view command, std::string_view payload, bool isRequest) {
                      client.feedPacket(command, payload, isRequest);
                    })) {
    return brokenRecord(o.file, "the client cannot play it");
  }
  // The winners come from the record, not from the client. A record without a usable GameOver
  // prints no such line and still returns 0.
  if (std::optional<std::string> winners = recordedWinners(*record))
    writeLine(winners->empty() ? std::string("Winners: none (draw)") : "Winners: " + *winners);
  std::fflush(stdout);
  return 0;
}

}  // namespace qd::app

// The program's child-process mode end to end: `quendrel rpc` run over real
// pipes, in both framings, with a bounded wait that kills a child that hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/codec.h"
#include "framework/core/sanitizer.h"

// Starts the program as a separate process with its three standard streams on pipes, feeds it a
// prepared input, and checks what it wrote and how it ended. `runChild` does the process work and
// returns a `ChildRun`; `jsonMessages` and `cborMessages` cut the collected output into values and
// fail the test on malformed text or bytes. The tests choose the framing through `QD_RPC_MODE` and
// tell answers apart by their ids. Both inputs finish with "bye", and `timedOut` is checked first
// because the other results of a killed child are incomplete.
extern char** environ;

namespace qd {
namespace {

// A run that could not be started keeps these defaults: empty streams, no status and `timedOut`
// false. Comparing `status` with 0 therefore fails for it too.
struct ChildRun {
  std::string out;
  std::string err;
  // The exit status, or nullopt when the child did not end normally (killed
  // on the deadline, or by a signal).
  std::optional<int> status;
  bool timedOut = false;
  // Filled when the polling wait reaps the child; stays 0 after a kill on the deadline.
  size_t peakKiB = 0;  // the child's peak resident memory
};

// Runs the program with the arguments and the extra environment variables
// (which replace inherited ones of the same name), writes the input to its
// standard input and closes it, and collects both output streams until it
// ends. Past the deadline the child is killed.
ChildRun runChild(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  const std::string& input,
                  std::chrono::seconds deadline = std::chrono::seconds(30)) {
  ChildRun run;
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's ends out of the child. A child that inherited the write end
  // of its own input would never see that input end. The copies made by dup2 below do not carry
  // the flag, so streams 0, 1 and 2 stay open.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool replaced = false;
    for (const std::string& mine : env) {
      // The prefix includes the '=', so "QD_RPC_MODE=cbor" drops an inherited "QD_RPC_MODE=json"
      // but keeps "QD_RPC_MODE_X=1". Each entry of `env` must hold an '=': without one the prefix
      // is empty and matches every inherited variable.
      if (entry.rfind(mine.substr(0, mine.find('=') + 1), 0) == 0) replaced = true;
    }
    if (!replaced) envText.push_back(entry);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  // These arrays point into `args` and `envText`, so neither may change between here and the
  // spawn.
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The path is used as given, without a PATH search. The error comes back as the return value,
  // not in errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  // The child's ends are closed here as well: while the parent held a write end of an output pipe,
  // reading that pipe would never reach its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(spawned);
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  // A child that stops reading must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  // One deadline covers both the exchange over the pipes and the wait for the exit.
  const auto end = std::chrono::steady_clock::now() + deadline;
  size_t written = 0;
  int inFd = in[1], outFd = out[0], errFd = err[0];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  // Writing and reading take turns, since a child blocked on a full output pipe may stop reading
  // its input; sending everything first could then block both sides. Only the output streams keep
  // the loop going, so a child may end without reading all of its input.
  while (outFd >= 0 || errFd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      break;
    }
    // poll skips negative descriptors and reports no events for them, so a closed stream keeps its
    // slot and the indexes below stay fixed.
    pollfd fds[3] = {{inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // After an interruption no events are set, so the pass does nothing and the next one computes
    // the time left anew.
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (inFd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A lasting error, such as EPIPE from a child that closed its input, counts the rest as
      // written so that the pipe is closed below.
      if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written == input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    // The descriptors are taken by pointer because the -1 set at the end of a stream must reach
    // the loop condition. `slot` is the stream's index in `fds`.
    for (auto [fd, into, slot] :
         {std::tuple{&outFd, &run.out, 1}, std::tuple{&errFd, &run.err, 2}}) {
      // A hang-up may arrive with data still in the pipe, so it leads to a read as well; only a
      // read of 0 bytes marks the end.
      if (*fd < 0 || !(fds[slot].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = ::read(*fd, buffer, sizeof buffer);
      if (n > 0) {
        into->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(*fd);
        *fd = -1;
      }
    }
  }
  for (int fd : {inFd, outFd, errFd}) {
    if (fd >= 0) ::close(fd);
  }

  int status = 0;
  // Closed outputs do not prove that the child has ended, so it is polled without blocking and the
  // deadline still holds. wait4 also gives the resource usage of this one child, with `ru_maxrss`
  // in KiB on Linux.
  for (;;) {
    rusage usage{};
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      run.peakKiB = static_cast<size_t>(usage.ru_maxrss);
      break;
    }
    if (done < 0 && errno != EINTR) return run;
    // Checked after the wait, so a child that has already ended is reaped with its own status. The
    // blocking wait after SIGKILL leaves no zombie behind.
    if (run.timedOut || std::chrono::steady_clock::now() >= end) {
      run.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return run;
    }
    ::usleep(10'000);
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The messages written in the JSON line framing: every line must be a JSON
// object and end with its line break.
std::vector<Value> jsonMessages(const std::string& out) {
  std::vector<Value> messages;
  size_t start = 0;
  // For "{}\n{}\n" `start` goes 0, 3, 6 and stops at the size. An empty line is no JSON object and
  // counts as a failure.
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line without its line break: " << out.substr(start);
      break;
    }
    const std::string line = out.substr(start, end - start);
    std::optional<Value> v = parseJson(line);
    if (v && v->isMap()) {
      messages.push_back(std::move(*v));
    } else {
      ADD_FAILURE() << "not a JSON object on standard output: " << line;
    }
    start = end + 1;
  }
  return messages;
}

// The messages written in the CBOR framing: whole items, nothing left over.
std::vector<Value> cborMessages(const std::string& out) {
  std::vector<Value> messages;
  CborStreamReader reader;
  reader.feed(out);
  Value item;
  for (;;) {
    const CborStreamReader::Status status = reader.next(&item);
    if (status != CborStreamReader::Status::Item) {
      EXPECT_EQ(status, CborStreamReader::Status::NeedMore)
          << "undecodable CBOR on standard output";
      break;
    }
    EXPECT_TRUE(item.isMap());
    messages.push_back(item);
  }
  // `NeedMore` is the answer both at a clean end and in the middle of an item; only the empty
  // buffer tells them apart.
  EXPECT_EQ(reader.buffered(), 0u) << "a CBOR item cut short";
  return messages;
}

TEST(RpcLink, ProgramAnswersPingAndByeOverRealPipesInBothFramings) {
  struct Keys {
    // A key is text in JSON and an integer in CBOR, for example "method" and 101, so the same
    // checks serve both framings.
    MapKey method, params, id, result;
  };
  struct Case {
    const char* name;
    const char* mode;
    std::string input;
    std::vector<Value> (*decode)(const std::string&);
    Keys keys;
  };
  // CBOR items mark their own end, so the requests are simply joined without a separator.
  auto cbor = [](int id, const char* method) {
    return encodeCbor(Value::map({{100, "2.0"}, {101, method}, {104, id}}));
  };
  const Case cases[] = {
      {"json lines", "json",
       "{\"jsonrpc\":\"2.0\",\"method\":\"ping\",\"id\":1}\n"
       "{\"jsonrpc\":\"2.0\",\"method\":\"bye\",\"id\":2}\n",
       jsonMessages, Keys{"method", "params", "id", "result"}},
      {"cbor", "cbor", cbor(1, "ping") + cbor(2, "bye"), cborMessages, Keys{101, 102, 104, 105}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run =
        runChild({QD_PROGRAM, "rpc"}, {std::string("QD_RPC_MODE=") + c.mode}, c.input);
    ASSERT_FALSE(run.timedOut) << "the child hung and was killed; standard error:\n" << run.err;
    EXPECT_EQ(run.status, std::optional<int>(0)) << run.err;
    const std::vector<Value> messages = c.decode(run.out);
    int hello = 0;
    std::optional<Value> pong, goodbye;
    for (const Value& m : messages) {
      // A message with a method is the child's own; one without is an answer, matched by id, so
      // the order of the answers does not matter here.
      const Value method = m.get(c.keys.method);
      if (method.isText() && method.asText() == "hello") {
        ++hello;
        EXPECT_EQ(toJson(m.get(c.keys.params)), R"(["world"])");
        EXPECT_TRUE(m.get(c.keys.id).isNil());
      }
      if (method.isNil() && m.get(c.keys.id) == Value(1)) pong = m.get(c.keys.result);
      if (method.isNil() && m.get(c.keys.id) == Value(2)) goodbye = m.get(c.keys.result);
    }
    EXPECT_EQ(hello, 1);
    // A missing answer leaves the optional empty, which fails this comparison too.
    EXPECT_EQ(pong, std::optional<Value>(Value("PONG")));
    EXPECT_EQ(goodbye, std::optional<Value>(Value("Goodbye")));
  }
}

// A burst of requests whose handlers call the parent, a CBOR payload that
// declares huge nested arrays, and a batch far over the limit, in both
// framings: the child serves to "bye", exits 0, and its output stays valid.
TEST(HostileLink, ProgramSurvivesBurstAmplificationAndHugeBatchInBothFramings) {
  std::string amplification;
  // Each 9-byte head opens an array of 2^32 elements inside the one before. The length is passed
  // explicitly because the zero bytes would otherwise end the literal.
  for (int i = 0; i < 250; ++i)
    amplification += std::string("\x9b\x00\x00\x00\x01\x00\x00\x00\x00", 9);
  // Each zero byte is the integer 0, an element for the innermost array. The payload is 250 * 9 +
  // 1048576 = 1050826 bytes, far less than it declares.
  amplification += std::string(1u << 20, '\0');
  constexpr int kBurst = 5000;
  constexpr size_t kBatch = 600'000;
  // 1 GiB; under AddressSanitizer its shadow memory and the quarantine of
  // freed blocks come on top.
  constexpr size_t kPeakKiB = (kUnderAsan ? size_t{2} : size_t{1}) << 20;

  struct Case {
    const char* mode;
    MapKey method, id, result, error;
    std::string (*encode)(const Value&);
    std::vector<Value> (*decode)(const std::string&);
  };
  const Case cases[] = {
      {"json", "method", "id", "result", "error", [](const Value& v) { return toJson(v) + "\n"; },
       jsonMessages},
      {"cbor", 101, 104, 105, 103, [](const Value& v) { return encodeCbor(v); }, cborMessages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const bool json = std::string_view(c.mode) == "json";
    auto request = [&](int64_t id, const char* method, Value params) {
      ValueMap m;
      m.set(json ? MapKey("jsonrpc") : MapKey(100), "2.0");
      m.set(c.method, method);
      m.set(json ? MapKey("params") : MapKey(102), std::move(params));
      m.set(c.id, id);
      return c.encode(Value(m));
    };
    std::string input;
    for (int i = 1; i <= kBurst; ++i)
      input += request(i, "HandleRequest", Value::list({"-1,5,newroom"}));
    // JSON has no byte strings, so there the payload travels as text.
    const Value data = json ? Value(bytesToCodePoints(amplification)) : Value::bytes(amplification);
    input += request(kBurst + 1, "AddObserver", Value::list({1, data}));
    // The elements are plain numbers, not requests, and carry no id to answer to.
    ValueList batch(kBatch, Value(1));
    input += c.encode(Value(std::move(batch)));
    // Sent after the hostile messages, so its answer shows that the link still serves. Ids 1 to
    // 5000 belong to the burst, 5001 to the payload, 5002 to this and 5003 to "bye".
    input += request(kBurst + 2, "ping", Value::list());
    input += request(kBurst + 3, "bye", Value::list());

    const ChildRun run = runChild({QD_PROGRAM, "rpc"}, {std::string("QD_RPC_MODE=") + c.mode},
                                  input, std::chrono::seconds(60));
    ASSERT_FALSE(run.timedOut) << "the child hung and was killed";
    EXPECT_EQ(run.status, std::optional<int>(0)) << run.err.substr(0, 2000);
    EXPECT_LT(run.peakKiB, kPeakKiB) << "the child took " << kPeakKiB / 1024 << " MiB or more";
    int burstAnswers = 0;
    std::optional<int64_t> observerError, batchError;
    std::optional<Value> pong, goodbye;
    for (const Value& m : c.decode(run.out)) {
      // Passes over what the child sends on its own, such as the calls its handlers make; the
      // input holds no answers to those.
      if (!m.get(c.method).isNil()) continue;
      const Value id = m.get(c.id);
      // A success has no error and gives 0.
      const int64_t code = m.get(c.error).get(json ? MapKey("code") : MapKey(200)).intOr(0);
      if (id.isInt() && id.asInt() >= 1 && id.asInt() <= kBurst) ++burstAnswers;
      if (id == Value(kBurst + 1)) observerError = code;
      // The batch as a whole has no id, so its refusal is known by a nil id together with the
      // JSON-RPC code for an invalid request.
      if (id.isNil() && code == -32600) batchError = code;
      if (id == Value(kBurst + 2)) pong = m.get(c.result);
      if (id == Value(kBurst + 3)) goodbye = m.get(c.result);
    }
    EXPECT_EQ(burstAnswers, kBurst);
    EXPECT_EQ(observerError, std::optional<int64_t>(-32602));
    EXPECT_TRUE(batchError);
    EXPECT_EQ(pong, std::optional<Value>(Value("PONG")));
    EXPECT_EQ(goodbye, std::optional<Value>(Value("Goodbye")));
  }
}

}  // namespace
}  // namespace qd

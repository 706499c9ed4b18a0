// A stand-in for the Copilot command-line agent in the tests. It speaks the framed JSON-RPC
// of the agent client over its standard streams (framing written here on its own, so a
// fault of the client's codec is not mirrored) and plays the scenario named by
// ZB_FAKE_AGENT_SCENARIO: one JSON object per line, each a step:
//   {"expect": method, "result": {...}} or {"expect": method, "error": {code, message}}
//       waits for a request of that method and answers it; other requests meanwhile get {}
//   {"await": method}                         waits for a request of that method, unanswered
//   {"event": {type, data}, "session": id}   notifies session.event (session "s1" by default)
//   {"notify": method, "params": {...}}
//   {"request": method, "params": {...}}     asks the client and logs its answer
//   {"write": {"path": p, "content": c}}     writes a file, as an agent tool would
//   {"spawn": true}                           starts a child that sleeps (logged as "child")
//   {"ignore_term": true}  {"sleep_ms": n}  {"crash": true}  {"hang": true}
//   {"garbage": text}                         writes the text unframed
// After the last step every request is answered {} until standard input ends.
// Everything received, and the start (pid, arguments, the token variable, the folder), is
// appended to ZB_FAKE_AGENT_LOG as JSON lines.

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

std::string g_logPath;
long long g_nextId = 1000;

void Log(const Json& entry) {
    if (g_logPath.empty()) return;
    const std::string line = entry.dump() + "\n";
    const int fd = ::open(g_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

void WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(0);
        done += size_t(n);
    }
}

void Send(const Json& message) {
    const std::string body = message.dump();
    WriteAll("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

bool ReadByte(char& c) {
    for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// The next message, or nothing at the end of input.
std::optional<Json> Receive() {
    std::string header;
    char c = 0;
    while (header.size() < 4 || header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
        if (!ReadByte(c)) return std::nullopt;
        header += c;
    }
    const std::string key = "Content-Length: ";
    const size_t at = header.find(key);
    if (at == std::string::npos) return std::nullopt;
    const size_t length = std::stoul(header.substr(at + key.size()));
    std::string body(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        if (!ReadByte(body[i])) return std::nullopt;
    }
    Json message = Json::parse(body, nullptr, false);
    Log({{"received", message}});
    return message;
}

bool IsRequest(const Json& message) { return message.contains("method") && message.contains("id"); }

void AnswerDefault(const Json& request) {
    Send({{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", Json::object()}});
}

// Handles what arrives until a request of the method comes; returns it.
std::optional<Json> AwaitRequest(const std::string& method) {
    while (std::optional<Json> message = Receive()) {
        if (IsRequest(*message) && (*message)["method"] == method) return message;
        if (IsRequest(*message)) AnswerDefault(*message);
    }
    return std::nullopt;
}

// Handles what arrives until the answer to the request of that id comes; returns it.
std::optional<Json> AwaitResponse(long long id) {
    while (std::optional<Json> message = Receive()) {
        if (!message->contains("method") && message->contains("id") && (*message)["id"] == id) return message;
        if (IsRequest(*message)) AnswerDefault(*message);
    }
    return std::nullopt;
}

void Play(const Json& step) {
    if (step.contains("expect")) {
        std::optional<Json> request = AwaitRequest(step["expect"].get<std::string>());
        if (!request) std::_Exit(0);
        Json reply{{"jsonrpc", "2.0"}, {"id", (*request)["id"]}};
        if (step.contains("error")) {
            reply["error"] = step["error"];
        } else {
            reply["result"] = step.value("result", Json::object());
        }
        Send(reply);
    } else if (step.contains("await")) {
        if (!AwaitRequest(step["await"].get<std::string>())) std::_Exit(0);
    } else if (step.contains("event")) {
        Send({{"jsonrpc", "2.0"},
              {"method", "session.event"},
              {"params", {{"sessionId", step.value("session", std::string("s1"))}, {"event", step["event"]}}}});
    } else if (step.contains("notify")) {
        Send({{"jsonrpc", "2.0"}, {"method", step["notify"]}, {"params", step.value("params", Json::object())}});
    } else if (step.contains("request")) {
        const long long id = g_nextId++;
        Send({{"jsonrpc", "2.0"},
              {"id", id},
              {"method", step["request"]},
              {"params", step.value("params", Json::object())}});
        std::optional<Json> response = AwaitResponse(id);
        if (!response) std::_Exit(0);
        Log({{"response", *response}});
    } else if (step.contains("write")) {
        std::ofstream file(step["write"]["path"].get<std::string>(), std::ios::binary | std::ios::trunc);
        file << step["write"]["content"].get<std::string>();
    } else if (step.contains("spawn")) {
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            for (;;) ::pause();
        }
        Log({{"child", child}});
    } else if (step.contains("ignore_term")) {
        std::signal(SIGTERM, SIG_IGN);
    } else if (step.contains("sleep_ms")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step["sleep_ms"].get<int>()));
    } else if (step.contains("crash")) {
        std::_Exit(3);
    } else if (step.contains("hang")) {
        for (;;) ::pause();
    } else if (step.contains("garbage")) {
        WriteAll(step["garbage"].get<std::string>());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (const char* log = std::getenv("ZB_FAKE_AGENT_LOG")) g_logPath = log;

    Json arguments = Json::array();
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    const char* token = std::getenv("GITHUB_TOKEN");
    char folder[4096] = {};
    Log({{"start",
          {{"pid", ::getpid()},
           {"arguments", arguments},
           {"token", token ? Json(token) : Json()},
           {"folder", ::getcwd(folder, sizeof folder) ? folder : ""}}}});

    std::vector<Json> steps;
    if (const char* scenario = std::getenv("ZB_FAKE_AGENT_SCENARIO")) {
        std::ifstream file(scenario);
        std::string line;
        while (std::getline(file, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            steps.push_back(Json::parse(line));
        }
    }
    for (const Json& step : steps) Play(step);

    while (std::optional<Json> message = Receive()) {
        if (IsRequest(*message)) AnswerDefault(*message);
    }
    return 0;
}

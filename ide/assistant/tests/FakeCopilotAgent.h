#pragma once
// Drives the stand-in agent (fakeagent/FakeCopilotAgent.cpp) for the Copilot tests: the
// agent is found through COPILOT_CLI_PATH, plays the scenario written here and logs what it
// received, which the tests read back.

#include "FakeHttpServer.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ZavikBasic::Ide::Assistant::Testing {

class FakeCopilotAgent {
public:
    FakeCopilotAgent() {
        EnsureCoreApplication();
        qputenv("COPILOT_CLI_PATH", ZB_FAKE_COPILOT_AGENT);
        qputenv("ZB_FAKE_AGENT_SCENARIO", ScenarioPath().toLocal8Bit());
        qputenv("ZB_FAKE_AGENT_LOG", LogPath().toLocal8Bit());
        Play({});
    }
    ~FakeCopilotAgent() {
        qunsetenv("COPILOT_CLI_PATH");
        qunsetenv("ZB_FAKE_AGENT_SCENARIO");
        qunsetenv("ZB_FAKE_AGENT_LOG");
    }

    // The steps of the next agent started, one JSON object each.
    void Play(const std::vector<std::string>& steps) {
        QFile file(ScenarioPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const std::string& step : steps) file.write(QByteArray::fromStdString(step + "\n"));
    }

    QString Folder() const { return m_folder.path(); }
    QString ScenarioPath() const { return m_folder.filePath(QStringLiteral("scenario.jsonl")); }
    QString LogPath() const { return m_folder.filePath(QStringLiteral("agent-log.jsonl")); }

    std::vector<nlohmann::ordered_json> Log() const {
        std::vector<nlohmann::ordered_json> entries;
        QFile file(LogPath());
        if (!file.open(QIODevice::ReadOnly)) return entries;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty()) entries.push_back(nlohmann::ordered_json::parse(line.toStdString()));
        }
        return entries;
    }

    // The entries of the given key ("start", "child", "response", "received").
    std::vector<nlohmann::ordered_json> Entries(const char* key) const {
        std::vector<nlohmann::ordered_json> found;
        for (const auto& entry : Log()) {
            if (entry.contains(key)) found.push_back(entry[key]);
        }
        return found;
    }

    // The params of every request of that method the agent received, in order.
    std::vector<nlohmann::ordered_json> Requests(const std::string& method) const {
        std::vector<nlohmann::ordered_json> found;
        for (const auto& message : Entries("received")) {
            if (message.is_object() && message.value("method", std::string()) == method && message.contains("id")) {
                found.push_back(message.value("params", nlohmann::ordered_json::object()));
            }
        }
        return found;
    }

    // Polls generously: CI machines are slow, and a pass returns at once.
    static bool Eventually(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QThread::msleep(20);
        }
        return true;
    }

    // Gone, or a zombie that only waits for its parent to collect it.
    static bool ProcessGone(long long pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && text.mid(close + 2, 1) == "Z";
    }

private:
    QTemporaryDir m_folder;
};

}  // namespace ZavikBasic::Ide::Assistant::Testing

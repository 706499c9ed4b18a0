/*
 * Builds an OpenAI-style chat-completions JSON body from a conversation and an optional tool list,
 * posts it with a bearer key, and reads the first choice back into an AssistantResponse.
 * GetModelCapabilities decides, from the model name, the system role, whether temperature is sent
 * and whether max_completion_tokens is set. A 429 reply is retried, for up to four attempts in
 * all, waiting through the replaceable m_wait for a time that RetryWait takes from Retry-After or
 * from the attempt number, with m_clock supplying the current time. The static model listing
 * derives a models URL from the chat URL and turns every failure into an empty list.
 */
#include "OpenAiCompatibleAssistantProvider.h"

#include "common/Async.h"

#include <nlohmann/json.hpp>

#include <QLocale>

namespace ZavikBasic::Ide::Assistant {

using Json = nlohmann::ordered_json;

namespace {

const char* const ReasoningModelPrefixes[] = {"o1", "o3", "o4"};

// Matches either the exact prefix or the prefix followed by a dash, ignoring case: "o3" and
// "O4-mini" match, while "o10" and "gpt-4o" do not.
bool IsReasoningModel(const QString& model) {
    for (const char* prefix : ReasoningModelPrefixes) {
        const QString text = QString::fromLatin1(prefix);
        if (model.compare(text, Qt::CaseInsensitive) == 0 ||
            model.startsWith(text + QLatin1Char('-'), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// JSON text escapes everything outside ASCII and the characters that matter inside HTML,
// so the body reads the same through any proxy or log viewer.
void WriteJsonString(const std::string& utf8, std::string& out) {
    static const char hex[] = "0123456789ABCDEF";
    auto unicodeEscape = [&](char16_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    };
    out += '"';
    for (const QChar ch : QString::fromStdString(utf8)) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '"':
        case '<':
        case '>':
        case '&':
        case '\'':
        case '+':
        case '`': unicodeEscape(unit); break;
        default:
            // Control characters and everything from DEL (0x7F) upward are escaped; only printable
            // ASCII is written as it is.
            if (unit < 0x20 || unit >= 0x7F) {
                unicodeEscape(unit);
            } else {
                out += static_cast<char>(unit);
            }
        }
    }
    out += '"';
}

void WriteCompactJson(const Json& value, std::string& out) {
    // ordered_json keeps insertion order, so keys come out in the order the body was built: model,
    // then messages, then tools and the rest.
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ',';
            first = false;
            WriteJsonString(key, out);
            out += ':';
            WriteCompactJson(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ',';
            first = false;
            WriteCompactJson(element, out);
        }
        out += ']';
    } else if (value.is_string()) {
        WriteJsonString(value.get_ref<const std::string&>(), out);
    } else {
        // Numbers, booleans and null use the library's compact output, for example 0.2 and null.
        out += value.dump();
    }
}

// Empty content is sent as null, which is how an assistant entry that carries only tool calls goes
// out.
Json TextOrNull(const QString& text) { return text.isEmpty() ? Json(nullptr) : Json(text.toStdString()); }

// A member read from a reply: must be a string or null; null reads as the fallback.
QString StringOrNull(const Json& value, const QString& fallback) {
    if (value.is_null()) return fallback;
    // A value that is not a string raises a JSON type error, which GetResponse reports as
    // InvalidOperationException.
    return QString::fromStdString(value.get<std::string>());
}

AssistantResponse ReadReply(const Json& root) {
    // Only the first choice is read; a missing or wrongly typed choices, index 0 or message raises
    // a JSON error.
    const Json& message = root.at("choices").at(0).at("message");
    const auto toolCalls = message.find("tool_calls");
    // When a tool_calls array is present, content is optional; without one, content must be
    // present, although it may be null.
    if (toolCalls != message.end() && toolCalls->is_array()) {
        QList<AssistantToolCall> calls;
        for (const Json& call : *toolCalls) {
            const Json& function = call.at("function");
            // A missing id, name or arguments raises; null arguments become an empty JSON object.
            calls.append({StringOrNull(call.at("id"), QString()), StringOrNull(function.at("name"), QString()),
                          StringOrNull(function.at("arguments"), QStringLiteral("{}"))});
        }
        const auto content = message.find("content");
        const QString text = content != message.end() ? StringOrNull(*content, QString()) : QString();
        return {text, std::make_shared<const QList<AssistantToolCall>>(std::move(calls))};
    }
    return {StringOrNull(message.at("content"), QString()), nullptr};
}

QByteArray BearerHeader(const QString& key) { return "Bearer " + key.toUtf8(); }

}  // namespace

OpenAiCompatibleAssistantProvider::OpenAiCompatibleAssistantProvider(HttpClientSettings http, QString endpoint,
                                                                     QString model, QString apiKey,
                                                                     QString systemPrompt)
    : m_http(http), m_endpoint(std::move(endpoint)), m_model(std::move(model)), m_apiKey(std::move(apiKey)),
      m_systemPrompt(std::move(systemPrompt)) {}

OpenAiCompatibleAssistantProvider::ModelCapabilities OpenAiCompatibleAssistantProvider::GetModelCapabilities(
    const QString& model) {
    const bool reasoning = IsReasoningModel(model);
    // Only o1 models take the system prompt as "developer", whatever follows the prefix.
    const bool developerRole = model.startsWith(QStringLiteral("o1"), Qt::CaseInsensitive);
    // Example: "o3-mini" gets no temperature, the system role and max_completion_tokens; "o1" also
    // gets the developer role; "gpt-4o" gets temperature and no token cap.
    return {!reasoning, developerRole ? QStringLiteral("developer") : QStringLiteral("system"), reasoning};
}

QByteArray OpenAiCompatibleAssistantProvider::BuildChatCompletionsRequestBody(
    const QList<AssistantMessage>& conversation, const AssistantToolList& tools) const {
    const ModelCapabilities capabilities = GetModelCapabilities(m_model);
    Json messages = Json::array();
    // The system message always comes first, even when m_systemPrompt is empty.
    messages.push_back({{"role", capabilities.SystemRole.toStdString()}, {"content", m_systemPrompt.toStdString()}});
    for (const AssistantMessage& entry : conversation) {
        Json message;
        // An entry with tool calls is sent as an assistant message whatever its stored role; roles
        // other than tool and assistant are sent as user.
        if (HasToolCalls(entry.ToolCalls)) {
            Json calls = Json::array();
            for (const AssistantToolCall& call : *entry.ToolCalls) {
                calls.push_back(
                    {{"id", call.Id.toStdString()},
                     {"type", "function"},
                     {"function",
                      {{"name", call.FunctionName.toStdString()}, {"arguments", call.ArgumentsJson.toStdString()}}}});
            }
            message = {{"role", "assistant"}, {"content", TextOrNull(entry.Content)}, {"tool_calls", calls}};
        } else if (entry.Role.compare(QStringLiteral("tool"), Qt::CaseInsensitive) == 0) {
            // tool_call_id ties each result to a call Id in the preceding assistant message; a
            // missing id is sent as an empty string.
            message = {{"role", "tool"},
                       {"tool_call_id", entry.ToolCallId.value_or(QString()).toStdString()},
                       {"content", entry.Content.toStdString()}};
        } else {
            const bool assistant = entry.Role.compare(QStringLiteral("assistant"), Qt::CaseInsensitive) == 0;
            message = {{"role", assistant ? "assistant" : "user"}, {"content", entry.Content.toStdString()}};
        }
        messages.push_back(std::move(message));
    }

    Json body;
    body["model"] = m_model.toStdString();
    body["messages"] = std::move(messages);
    // A null or empty tool list sends neither tools nor tool_choice.
    if (tools && !tools->isEmpty()) {
        Json list = Json::array();
        for (const AssistantToolDefinition& tool : *tools) {
            Json parameters;
            try {
                // Parameters are parsed so they are embedded as a JSON object, while call
                // arguments stay as JSON text inside a string.
                parameters = Json::parse(tool.ParametersJson.toStdString());
            } catch (const Json::exception& error) {
                throw InvalidOperationException(QStringLiteral("The parameters of the tool '") + tool.Name +
                                                QStringLiteral("' are not valid JSON: ") +
                                                QString::fromUtf8(error.what()));
            }
            list.push_back({{"type", "function"},
                            {"function",
                             {{"name", tool.Name.toStdString()},
                              {"description", tool.Description.toStdString()},
                              {"parameters", std::move(parameters)}}}});
        }
        body["tools"] = std::move(list);
        body["tool_choice"] = "auto";
    }
    if (capabilities.SupportsTemperature) body["temperature"] = 0.2;
    if (capabilities.UseCompletionTokens) body["max_completion_tokens"] = 16384;

    std::string text;
    // This writer is used instead of dump() so that WriteJsonString's escaping applies to every
    // key and string.
    WriteCompactJson(body, text);
    return QByteArray::fromStdString(text);
}

std::chrono::seconds OpenAiCompatibleAssistantProvider::RetryWait(const HttpResponse& response, int attempt) const {
    // Retry-After may be a number of seconds or an HTTP date; any other text leaves seconds at
    // zero.
    const QString value = QString::fromLatin1(response.Header("Retry-After")).trimmed();
    qint64 seconds = 0;
    bool isDelay = false;
    const qint64 delay = value.toLongLong(&isDelay);
    if (isDelay) {
        seconds = delay;
    } else if (!value.isEmpty()) {
        // HTTP dates are always GMT; other RFC 2822 forms carry their own offset.
        QDateTime date = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
        if (date.isValid()) {
            date.setTimeSpec(Qt::UTC);
        } else {
            date = QDateTime::fromString(value, Qt::RFC2822Date);
        }
        if (date.isValid()) seconds = m_clock().secsTo(date);
    }
    // One second or less, which includes a missing header, a past date or "1", falls back to 5 ×
    // attempt² seconds: 5, then 20, then 45.
    if (seconds <= 1) seconds = static_cast<qint64>(attempt) * attempt * 5;
    return std::chrono::seconds(seconds);
}

AssistantResponse OpenAiCompatibleAssistantProvider::GetResponse(const QList<AssistantMessage>& conversation,
                                                                 const AssistantToolList& tools,
                                                                 const CancellationToken& cancellation) {
    // The body is built once before any attempt, so an invalid tool schema raises before anything
    // is sent, and every retry resends the same bytes.
    const HttpRequest request{
        "POST",
        QUrl(m_endpoint),
        {{"Authorization", BearerHeader(m_apiKey)}, {"Content-Type", "application/json; charset=utf-8"}},
        BuildChatCompletionsRequestBody(conversation, tools)};
    constexpr int MaxAttempts = 4;
    // Attempts 1 to 3 wait after a 429; a 429 on attempt 4 falls through and is reported as a
    // failed request.
    for (int attempt = 1;; ++attempt) {
        const HttpResponse response = SendHttpRequest(request, m_http, cancellation);
        if (response.Status == 429 && attempt < MaxAttempts) {
            m_wait(RetryWait(response, attempt), cancellation);
            continue;
        }
        // Only a 401 raises; other error statuses come back as reply text with no tool calls,
        // which the session treats as a final answer.
        if (response.Status == 401) throw AssistantUnauthorizedException();
        if (!response.IsSuccess()) {
            return {QStringLiteral("Assistant request failed (") + QString::number(response.Status) +
                        QStringLiteral("): ") + QString::fromUtf8(response.Body),
                    nullptr};
        }
        try {
            // JSON errors from parsing or from ReadReply are reported as InvalidOperationException
            // carrying the library's message.
            return ReadReply(Json::parse(response.Body.toStdString()));
        } catch (const Json::exception& error) {
            throw InvalidOperationException(QStringLiteral("The assistant endpoint sent an unreadable reply: ") +
                                            QString::fromUtf8(error.what()));
        }
    }
}

QString OpenAiCompatibleAssistantProvider::DeriveModelsEndpoint(const QString& endpoint) {
    // StrictMode rejects loosely encoded text, and the checks refuse relative URLs and URLs
    // without a host.
    QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        throw ArgumentException(QStringLiteral("endpoint"), QStringLiteral("The endpoint is not an absolute URL."));
    }
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    static const QString chatCompletions = QStringLiteral("/chat/completions");
    if (path.endsWith(chatCompletions, Qt::CaseInsensitive)) path.chop(chatCompletions.size());
    url.setPath(path + QStringLiteral("/models"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

QStringList OpenAiCompatibleAssistantProvider::FetchAvailableModels(const HttpClientSettings& http,
                                                                    const QString& endpoint, const QString& apiKey,
                                                                    const CancellationToken& cancellation) {
    try {
        const HttpRequest request{"GET",
                                  QUrl(DeriveModelsEndpoint(endpoint)),
                                  {{"Authorization", BearerHeader(apiKey)}, {"Accept", "application/json"}},
                                  {}};
        const HttpResponse response = SendHttpRequest(request, http, cancellation);
        if (!response.IsSuccess()) return {};
        const Json root = Json::parse(response.Body.toStdString());
        Json items = Json::array();
        // Accepts an object holding a data array, or a bare array; an object without data yields
        // an empty list, and data that is not an array also ends in an empty list.
        if (root.is_object() && root.contains("data")) {
            items = root.at("data");
            if (!items.is_array()) return {};
        } else if (root.is_array()) {
            items = root;
        }
        QStringList names;
        for (const Json& item : items) {
            // A single non-object item discards the whole answer rather than listing part of it.
            if (!item.is_object()) return {};
            const Json* name = nullptr;
            // id is used only when it is a string; name and friendly_name are taken as found, and
            // a non-string value there raises, which the catch turns into an empty list.
            if (item.contains("id") && item.at("id").is_string()) {
                name = &item.at("id");
            } else if (item.contains("name")) {
                name = &item.at("name");
            } else if (item.contains("friendly_name")) {
                name = &item.at("friendly_name");
            }
            if (!name || name->is_null()) continue;
            const QString text = QString::fromStdString(name->get<std::string>());
            // Blank names are dropped, but the names that are kept are not trimmed.
            if (!text.trimmed().isEmpty()) names.append(text);
        }
        return names;
    } catch (...) {
        return {};
    }
}

QFuture<QStringList> OpenAiCompatibleAssistantProvider::FetchAvailableModelsAsync(
    const HttpClientSettings& http, const QString& endpoint, const QString& apiKey,
    const CancellationToken& cancellation) {
    // The settings, endpoint, key and token are copied into the task, since the referenced
    // arguments may not outlive it.
    return Async::Run(
        [http, endpoint, apiKey, cancellation] { return FetchAvailableModels(http, endpoint, apiKey, cancellation); });
}

}  // namespace ZavikBasic::Ide::Assistant

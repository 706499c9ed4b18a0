#pragma once
// The assistant over any OpenAI-compatible chat-completions endpoint: the whole
// conversation, the tools and the system prompt go out as one JSON body, and the complete
// reply comes back (no streaming). Rate-limited requests are retried after a wait.

#include "AssistantProvider.h"
#include "HttpExchange.h"

#include <QFuture>
#include <QStringList>

namespace ZavikBasic::Ide::Assistant {

class OpenAiCompatibleAssistantProvider final : public IAssistantProvider {
public:
    struct ModelCapabilities {
        bool SupportsTemperature = true;
        QString SystemRole;
        bool UseCompletionTokens = false;
        bool operator==(const ModelCapabilities&) const = default;
    };

    OpenAiCompatibleAssistantProvider(HttpClientSettings http, QString endpoint, QString model, QString apiKey,
                                      QString systemPrompt);

    AssistantResponse GetResponse(const QList<AssistantMessage>& conversation, const AssistantToolList& tools,
                                  const CancellationToken& cancellation) override;

    // The model names the endpoint offers; an empty list on any failure (never raises).
    static QStringList FetchAvailableModels(const HttpClientSettings& http, const QString& endpoint,
                                            const QString& apiKey, const CancellationToken& cancellation);
    static QFuture<QStringList> FetchAvailableModelsAsync(const HttpClientSettings& http, const QString& endpoint,
                                                          const QString& apiKey, const CancellationToken& cancellation);

    static ModelCapabilities GetModelCapabilities(const QString& model);
    // Compact UTF-8 JSON; raises when a tool's parameters are not valid JSON.
    QByteArray BuildChatCompletionsRequestBody(const QList<AssistantMessage>& conversation,
                                               const AssistantToolList& tools) const;
    // The models URL next to the chat-completions URL; raises for a malformed URL.
    static QString DeriveModelsEndpoint(const QString& endpoint);

    // Tests replace the waits between rate-limited attempts and the clock that reads
    // Retry-After dates.
    void SetWait(WaitFunction wait) { m_wait = std::move(wait); }
    void SetClock(UtcClock clock) { m_clock = std::move(clock); }

private:
    std::chrono::seconds RetryWait(const HttpResponse& response, int attempt) const;

    HttpClientSettings m_http;
    QString m_endpoint;
    QString m_model;
    QString m_apiKey;
    QString m_systemPrompt;
    WaitFunction m_wait = WaitOrCancel;
    UtcClock m_clock = SystemUtcNow;
};

}  // namespace ZavikBasic::Ide::Assistant

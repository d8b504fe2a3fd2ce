#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>

namespace devserver {

// The language a reply is written in, chosen from "Accept-Language".
enum class Lang { ru, kk };

// Reads the first language of an "Accept-Language" value: "kk" gives Kazakh, anything else Russian.
Lang langOf(const QByteArray &acceptLanguage);

// A text of the server in both interface languages.
struct Text {
    QString ru;
    QString kk;
    QString in(Lang lang) const { return lang == Lang::kk ? kk : ru; }
};

// One field of a request that failed validation, with the reason.
struct FieldProblem {
    QString field;
    QString code;
    Text message;
};

// A refusal, sent to the client as the error envelope {"error": {"code", "message", "details"}}.
class ApiError : public std::exception {
public:
    ApiError(int status, QString code, Text message, QJsonObject details = {});

    // 422 "VALIDATION_FAILED" with details.fields, one entry per field (reasons of a field grouped).
    static ApiError validation(const QList<FieldProblem> &problems);
    // A refusal by a business rule: details.rule plus the extra details.
    static ApiError rule(int status, const QString &rule, Text message, QJsonObject extra = {});
    static ApiError notFound();
    static ApiError unauthorized(Text message);
    static ApiError forbidden(Text message);
    static ApiError badBody();

    QJsonObject envelope(Lang lang) const;
    const char *what() const noexcept override;

    int status;
    QString code;
    Text message;
    QJsonObject details;
    QList<FieldProblem> fields;

private:
    QByteArray what_;
};

} // namespace devserver

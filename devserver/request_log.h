#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "devserver/api_exchange.h"

#include <cstdio>

namespace devserver {

// A request as it arrived, kept for tests that check what the program sent.
struct RecordedRequest {
    QDateTime at;
    QByteArray method;
    QString path;       // the whole path, base path included
    QString query;
    HeaderList headers;
    QByteArray body;
    int status = 0;     // 0 while unanswered (or never answered)

    QByteArray header(const QByteArray &name) const;
};

// The readable request log (method, path, status, time taken) and the bounded list of recorded requests.
// Bodies and header values are never written to the log.
class RequestLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Lines go to this stream (stdout for the program); null writes none.
    void setOutput(FILE *stream) { output_ = stream; }
    void setLabel(const QString &label) { label_ = label; }
    int keep = 2000;

    // Records a request; gives its number for answered().
    qint64 received(const RecordedRequest &request);
    // The request got its answer (status -1: none will come, -2: the connection was dropped).
    void answered(qint64 number, int status, qint64 elapsedMs);

    QList<RecordedRequest> recorded() const { return recorded_; }
    void clear();

signals:
    void line(const QString &text);
    void requestFinished(const QByteArray &method, const QString &path, int status);

private:
    FILE *output_ = nullptr;
    QString label_;
    QList<RecordedRequest> recorded_;
    qint64 first_ = 0;  // number of recorded_.first()
    qint64 next_ = 0;
};

} // namespace devserver

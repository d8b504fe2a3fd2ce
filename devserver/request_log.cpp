/*
 * Numbers requests as they arrive, keeps the latest ones, and reports each when its answer is
 * known. The number from received() is what answered() uses to find the entry again, with first_
 * turning it into a list index.
 */
#include "devserver/request_log.h"

namespace devserver {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

qint64 RequestLog::received(const RecordedRequest &request)
{
    recorded_.append(request);
    // With keep at 2000, the 2001st request moves first_ to 1, so number 1 is now at index 0.
    while (recorded_.size() > keep) {
        recorded_.removeFirst();
        ++first_;
    }
    return next_++;
}

void RequestLog::answered(qint64 number, int status, qint64 elapsedMs)
{
    // Requests already dropped or cleared give a negative index and are passed over without a line
    // or signal.
    const qint64 index = number - first_;
    if (index < 0 || index >= recorded_.size())
        return;
    RecordedRequest &request = recorded_[index];
    request.status = status;
    const QString shown = status == -1 ? QStringLiteral("no answer") : status == -2 ? QStringLiteral("dropped")
                                                                                     : QString::number(status);
    const QString text = QStringLiteral("%1 %2%3 %4 %5 %6 ms")
                             .arg(request.at.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")),
                                  label_.isEmpty() ? QString() : label_ + QLatin1Char(' '),
                                  QString::fromLatin1(request.method), request.path, shown, QString::number(elapsedMs));
    if (output_) {
        fprintf(output_, "%s\n", text.toUtf8().constData());
        fflush(output_);
    }
    emit line(text);
    emit requestFinished(request.method, request.path, status);
}

void RequestLog::clear()
{
    // Numbering goes on, so a late answer cannot hit a newer request.
    first_ += recorded_.size();
    recorded_.clear();
}

} // namespace devserver

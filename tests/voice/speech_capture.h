#pragma once

// What ALSA's file device (tests/voice/with-speech.sh) wrote: the WAV files in the capture folder,
// each read as 16-bit mono samples. ALSA opens a new numbered file each time the engine opens the
// device again, so a mark remembers how many samples each file held, and since() gives what was
// written after it.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace voicetest {

struct Loudness
{
    double seconds = 0;
    double rms = 0; // of full scale
    double peak = 0;
};

inline Loudness loudnessOf(const QVector<qint16> &samples, int rate)
{
    Loudness l;
    if (samples.isEmpty() || rate <= 0)
        return l;
    double sum = 0;
    for (const qint16 s : samples) {
        const double v = s / 32768.0;
        sum += v * v;
        l.peak = std::max(l.peak, std::abs(v));
    }
    l.seconds = double(samples.size()) / rate;
    l.rms = std::sqrt(sum / double(samples.size()));
    return l;
}

// The loudness of each 10 ms of the samples, without the quiet at either end.
inline QVector<double> envelopeOf(const QVector<qint16> &samples, int rate)
{
    QVector<double> frames;
    const qsizetype frame = std::max(1, rate / 100);
    for (qsizetype at = 0; at + frame <= samples.size(); at += frame) {
        double sum = 0;
        for (qsizetype i = at; i < at + frame; ++i)
            sum += double(samples[i]) * samples[i];
        frames.append(std::sqrt(sum / double(frame)) / 32768.0);
    }
    const auto loud = [](double v) { return v > 0.01; };
    const auto first = std::find_if(frames.cbegin(), frames.cend(), loud);
    const auto last = std::find_if(frames.crbegin(), frames.crend(), loud);
    if (first == frames.cend())
        return {};
    return QVector<double>(first, last.base());
}

// How alike two recordings sound, from 0 to 1: the correlation of their envelopes, 0 when their
// lengths differ by more than a tenth. The same text said by the same voice gives nearly 1.
inline double likeness(const QVector<qint16> &a, const QVector<qint16> &b, int rate)
{
    const QVector<double> x = envelopeOf(a, rate);
    const QVector<double> y = envelopeOf(b, rate);
    if (x.isEmpty() || y.isEmpty())
        return 0;
    const qsizetype n = std::min(x.size(), y.size());
    if (double(std::max(x.size(), y.size()) - n) > 0.1 * double(n))
        return 0;
    double mx = 0, my = 0;
    for (qsizetype i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0, sxx = 0, syy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxx > 0 && syy > 0 ? std::max(0.0, sxy / std::sqrt(sxx * syy)) : 0;
}

class SpeechCapture
{
public:
    // Samples held by each file.
    using Mark = QHash<QString, qsizetype>;

    explicit SpeechCapture(QString folder)
        : m_folder(std::move(folder))
    {
    }

    const QString &folder() const { return m_folder; }
    // The sample rate of the files read so far (0 before any).
    int rate() const { return m_rate; }

    Mark mark()
    {
        Mark m;
        for (const File &f : read())
            m.insert(f.name, f.samples.size());
        return m;
    }

    // Every sample written after the mark, file after file.
    QVector<qint16> since(const Mark &mark)
    {
        QVector<qint16> out;
        for (const File &f : read()) {
            const qsizetype from = std::min(mark.value(f.name, 0), f.samples.size());
            out.append(f.samples.mid(from));
        }
        return out;
    }

    qsizetype samplesSince(const Mark &mark) { return since(mark).size(); }

private:
    struct File
    {
        QString name;
        QVector<qint16> samples;
    };

    // The files in the order ALSA made them: the plain name first, then its numbered copies.
    QList<File> read()
    {
        QStringList names = QDir(m_folder).entryList(QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        QList<File> files;
        for (const QString &name : std::as_const(names)) {
            QFile file(m_folder + u'/' + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            files.append(File{name, samplesOf(file.readAll())});
        }
        return files;
    }

    // The samples after the WAV header; none when the header is not there yet.
    QVector<qint16> samplesOf(const QByteArray &bytes)
    {
        QVector<qint16> samples;
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
            return samples;
        // "data" runs to the end of the file: ALSA fills in its length only when the device closes.
        qsizetype at = 12;
        while (at + 8 <= bytes.size()) {
            const QByteArray id = bytes.mid(at, 4);
            const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            at += 8;
            if (id == "fmt " && at + 16 <= bytes.size()) {
                const auto format = qFromLittleEndian<quint16>(bytes.constData() + at);
                const auto channels = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
                const auto bits = qFromLittleEndian<quint16>(bytes.constData() + at + 14);
                if (format != 1 || channels != 1 || bits != 16)
                    qFatal("unexpected capture format %d/%d/%d", format, channels, bits);
                m_rate = int(qFromLittleEndian<quint32>(bytes.constData() + at + 4));
                at += size;
            } else if (id == "data") {
                samples.reserve((bytes.size() - at) / 2);
                for (qsizetype i = at; i + 1 < bytes.size(); i += 2)
                    samples.append(qFromLittleEndian<qint16>(bytes.constData() + i));
                break;
            } else {
                at += size;
            }
        }
        return samples;
    }

    QString m_folder;
    int m_rate = 0;
};

} // namespace voicetest

/*
 * Holds one optional link in memory, mirrors it to a settings store through a callback, and lets
 * coroutines replace it with what the directory reports. Each replacement or removal of the link
 * raises m_linkVersion; followMove and refreshCode note that number before they suspend and drop
 * an answer that comes back to a different one. Both store their result through joined, so
 * checking, saving and signalling happen in one place.
 */
#include "kit/connect/network_join.h"

#include "kit/connect/kelmar_argument_error.h"

#include <exception>

QString NetworkJoin::settingsKey()
{
    return QStringLiteral("kelmar.networkLink");
}

std::optional<NetworkLink> NetworkJoin::restore(const ReadSetting &read)
{
    try {
        return NetworkLink::fromJsonText(read(settingsKey()));
    } catch (const std::exception &) {
        // A stored link that cannot be read counts as no link.
        return std::nullopt;
    }
}

NetworkJoin::NetworkJoin(NetworkDirectory &directory, WriteSetting writeSetting,
                         std::optional<NetworkLink> link, QObject *parent)
    : QObject(parent), m_directory(directory), m_writeSetting(std::move(writeSetting)),
      m_link(std::move(link))
{
}

QString NetworkJoin::networkName() const
{
    return m_link ? m_link->name() : QString();
}

void NetworkJoin::joined(const NetworkLink &link)
{
    if (!link.isSound())
        throw KelmarArgumentError(QStringLiteral("link"),
                                  QStringLiteral("needs a code or a network id, a normalised code "
                                                 "and an acceptable server address"));
    // Memory changes before the store is written, so a failing write still leaves the device on
    // the new link, and the signal goes out before the exception travels on.
    m_link = link;
    m_moveAsked = false;
    ++m_linkVersion;
    try {
        m_writeSetting(settingsKey(), link.toJsonText());
    } catch (...) {
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> NetworkJoin::followMove()
{
    if (!m_link || m_moveAsked)
        co_return std::nullopt;
    // Set before the coroutine suspends, so a second call made while the request runs returns none
    // at once. It stays set when no move is found.
    m_moveAsked = true;
    Q_EMIT changed();

    const quint64 askedAbout = m_linkVersion;
    const std::optional<NetworkLink> moved = co_await m_directory.recheck(*m_link);
    // The device may have left or joined another network while the directory was thinking.
    if (!moved || m_linkVersion != askedAbout)
        co_return std::nullopt;
    joined(*moved);
    co_return moved->serverUrl();
}

void NetworkJoin::answered()
{
    if (!m_moveAsked)
        return;
    m_moveAsked = false;
    Q_EMIT changed();
}

QCoro::Task<bool> NetworkJoin::refreshCode()
{
    if (!m_link)
        co_return false;
    // A copy, because m_link may be replaced or reset while the request is suspended.
    const NetworkLink asked = *m_link;
    const quint64 askedAbout = m_linkVersion;
    const std::optional<QString> code = co_await m_directory.currentCode(asked);
    if (!code || m_linkVersion != askedAbout)
        co_return false;
    joined(asked.copyWith(*code));
    co_return true;
}

void NetworkJoin::left()
{
    m_link.reset();
    m_moveAsked = false;
    ++m_linkVersion;
    Q_EMIT changed();
}

void NetworkJoin::manual()
{
    m_link.reset();
    ++m_linkVersion;
    try {
        m_writeSetting(settingsKey(), std::nullopt);
    } catch (...) {
        Q_EMIT changed();
        throw;
    }
    Q_EMIT changed();
}

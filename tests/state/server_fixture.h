#pragma once

// The local server in-process with a controller bound to one of its devices.

#include "controller_fixture.h"

#include "devserver/dev_server.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

struct ServerFixture : ControllerFixture
{
    std::unique_ptr<devserver::DevServer> server;
    devserver::DeviceHandle device;

    ServerFixture()
    {
        server = std::make_unique<devserver::DevServer>(devserver::Config::forTests());
        QString error;
        if (!server->start(&error))
            qFatal("the local server does not start: %s", qPrintable(error));
    }

    // Stores the address and the token of a device as binding would have left them.
    void pair(const devserver::DeviceHandle &handle, const QString &baseUrl = QString())
    {
        device = handle;
        prefs->write(QStringLiteral("coreUrl"), baseUrl.isEmpty() ? server->base() : baseUrl);
        secure->values.insert(QStringLiteral("deviceToken"), handle.token);
    }

    // Short periods so the tests need not wait for the production ones.
    static KdsControllerOptions quick()
    {
        KdsControllerOptions options;
        options.pollEvery = 2000ms;
        options.reconnectAfter = 400ms;
        options.requestTimeout = 1500ms;
        return options;
    }

    // A fault that answers matching requests with this status and body instead of the server.
    static devserver::FaultRule answer(const QByteArray &method, const QString &path, int status, const QByteArray &body)
    {
        devserver::FaultRule rule;
        rule.action = devserver::FaultRule::Action::status;
        rule.method = method;
        rule.path = path;
        rule.status = status;
        rule.body = body;
        return rule;
    }

    // GET requests the server saw whose path ends with `suffix`.
    int requestsTo(const QString &suffix) const
    {
        int count = 0;
        for (const auto &request : server->front().log().recorded())
            count += request.path.endsWith(suffix) ? 1 : 0;
        return count;
    }
};

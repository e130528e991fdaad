#pragma once

// A loopback HTTPS server in a child process (this same program, started with "--serve"), so that its
// sending and its memory do not count as the measured window's.

#include <QCoreApplication>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

#include "../tests/support/HttpsTestServer.h"
#include "web/MakerServer.h"

// In the child: tells the parent where the server listens and which certificate it shows.
inline void announceServer(const HttpsTestServer &server)
{
    std::printf("%u\n%s", unsigned(server.port()), server.certificate().toPem().constData());
    std::fflush(stdout);
}

// In the parent: starts the child, trusts its certificate (verification stays on) and points the
// maker's server at it. False, with a line printed, when the child does not answer.
inline bool useChildServer(QProcess &server)
{
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(60000)) {
        std::printf("no server\n");
        return false;
    }
    QByteArray said = server.readAll();
    while (!said.contains("-----END CERTIFICATE-----") && server.waitForReadyRead(10000))
        said += server.readAll();
    const int port = said.left(said.indexOf('\n')).trimmed().toInt();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(said.mid(said.indexOf('\n') + 1)));
    QSslConfiguration::setDefaultConfiguration(tls);
    MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), port);
    return true;
}

#pragma once
// A loopback TCP port nobody listens on, for a server a test starts (or makes a program start).

#include <QHostAddress>
#include <QTcpServer>

inline quint16 portaLivre() {
    QTcpServer sonda;
    sonda.listen(QHostAddress::LocalHost, 0);
    return sonda.serverPort();
}

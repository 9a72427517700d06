// The addresses under which other devices on the network reach the preview server: one per
// local IPv4 network interface, the likely LAN ones first. Reentrant.
#pragma once

#include <QList>
#include <QString>

struct LanAddress {
    QString interfaceName;  // "eth0", "wlan0", ...
    QString ip;             // "192.168.1.20"
};

// The IPv4 addresses of the interfaces that are up, loopback left out; bridges, tunnels and
// container interfaces after the others. 127.0.0.1 (interface "lo") when there is no other.
QList<LanAddress> lanAddresses();

// Stable order: addresses of virtual interfaces (docker, bridges, tunnels, VPNs) after the others.
QList<LanAddress> orderLanAddresses(QList<LanAddress> addresses);

// "http://" + ip + ":" + port + "/".
QString serverAddress(const QString& ip, int port);
// The link that asks for the HTML5 viewer: address + "index.html?html5=always".
QString html5Address(const QString& address);

/*
 * Gathers the IPv4 addresses of the running network interfaces and builds preview server links
 * from an address. lanAddresses collects them and hands the list to orderLanAddresses, which moves
 * names with a virtual prefix to the end. serverAddress makes the base link from one ip and the
 * port, and html5Address appends to such a link, so it relies on the closing "/".
 */
#include "orbisto/core/preview/serveraddress.h"

#include <QNetworkInterface>
#include <algorithm>

namespace {

bool isVirtualInterface(const QString& name)
{
    static const char* const prefixes[] = {"docker", "br-", "veth", "virbr", "lxc", "lxd",       "cni",   "flannel",
                                           "podman", "tun", "tap",  "wg",    "zt",  "tailscale", "vmnet", "vboxnet"};
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p))) return true;
    return false;
}

}  // namespace

QList<LanAddress> orderLanAddresses(QList<LanAddress> addresses)
{
    std::stable_sort(addresses.begin(), addresses.end(), [](const LanAddress& a, const LanAddress& b) {
        // Two names of the same sort compare as equal, so the stable sort keeps their order:
        // docker0, eth0, wlan0 becomes eth0, wlan0, docker0.
        return !isVirtualInterface(a.interfaceName) && isVirtualInterface(b.interfaceName);
    });
    return addresses;
}

QList<LanAddress> lanAddresses()
{
    QList<LanAddress> found;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                found.append({nic.name(), ip.toString()});
        }
    }
    if (found.isEmpty()) found.append({QStringLiteral("lo"), QStringLiteral("127.0.0.1")});
    return orderLanAddresses(found);
}

QString serverAddress(const QString& ip, int port)
{
    return QStringLiteral("http://%1:%2/").arg(ip).arg(port);
}

QString html5Address(const QString& address)
{
    return address + QStringLiteral("index.html?html5=always");
}

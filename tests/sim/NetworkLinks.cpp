/*
 * Lists the network interfaces of the process's namespace by asking the kernel over an rtnetlink
 * socket for a dump of its links. ListNetworkLinks sends one RTM_GETLINK dump request and reads
 * replies until NLMSG_DONE. ParseLink turns each RTM_NEWLINK message into a NetworkLink, reading
 * the name, the loopback flag, the kind nested in IFLA_LINKINFO and whether a peer namespace id is
 * present. A failure to send, receive or finish returns nullopt with a reason rather than a
 * partial list.
 */
#include "NetworkLinks.h"

#include "FileDescriptor.h"

#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lulib::sim {

namespace {

// Far above the interfaces of any namespace the tests make; a dump that
// goes on longer is not believed.
constexpr int kMostLinks = 4096;
// Bounds the recvmsg calls, so a dump that never sends NLMSG_DONE ends with an error rather than a
// loop without end.
constexpr int kMostReplies = 4096;

struct LinkDumpRequest
{
    nlmsghdr header;
    ifinfomsg info;
};

QString SystemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The text an attribute carries, up to its end or its first NUL.
QString AttributeText(const rtattr* attribute)
{
    const auto* text = static_cast<const char*>(RTA_DATA(attribute));
    // strnlen stops at the payload's end, so a name without a NUL is not read past its attribute.
    return QString::fromLatin1(text, int(strnlen(text, RTA_PAYLOAD(attribute))));
}

// The kind inside IFLA_LINKINFO.
QString LinkKind(const rtattr* linkInfo)
{
    // IFLA_LINKINFO nests attributes, so its payload is walked like the top-level list.
    int length = int(RTA_PAYLOAD(linkInfo));
    for (const rtattr* attribute = static_cast<const rtattr*>(RTA_DATA(linkInfo)); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
        if (attribute->rta_type == IFLA_INFO_KIND)
            return AttributeText(attribute);
    }
    return QString();
}

NetworkLink ParseLink(const nlmsghdr* message)
{
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
    NetworkLink link;
    link.loopback = (info->ifi_flags & IFF_LOOPBACK) != 0;
    // IFLA_PAYLOAD is the message length less the ifinfomsg header: the room the attributes fill.
    int length = int(IFLA_PAYLOAD(message));
    for (const rtattr* attribute = IFLA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
        switch (attribute->rta_type) {
        case IFLA_IFNAME:
            link.name = AttributeText(attribute);
            break;
        case IFLA_LINKINFO:
            link.kind = LinkKind(attribute);
            break;
        case IFLA_LINK_NETNSID:
            // Only a link whose other end lies in another namespace carries it.
            link.peerElsewhere = true;
            break;
        default:
            break;
        }
    }
    return link;
}

} // namespace

std::optional<QList<NetworkLink>> ListNetworkLinks(QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<QList<NetworkLink>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const CFileDescriptor netlink(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (netlink.Get() < 0)
        return fail(SystemError("rtnetlink socket"));
    // A kernel that does not answer within a second is not waited for.
    const timeval timeout {1, 0};
    setsockopt(netlink.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    LinkDumpRequest request {};
    // The request carries only an empty ifinfomsg; AF_UNSPEC with NLM_F_DUMP asks for the links of
    // every family.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    // The sequence number marks the answers to this request; messages with another number are
    // skipped below.
    request.header.nlmsg_seq = 1;
    request.info.ifi_family = AF_UNSPEC;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(netlink.Get(), &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel)
        < 0)
        return fail(SystemError("rtnetlink request"));

    QList<NetworkLink> links;
    // Large enough for a whole reply of the kernel's (it sizes them to a page
    // or to 32 kB); a reply cut short is refused below.
    std::vector<char> buffer(65536);
    for (int replies = 0; replies < kMostReplies; ++replies) {
        sockaddr_nl from {};
        iovec part {buffer.data(), buffer.size()};
        msghdr reply {};
        reply.msg_name = &from;
        reply.msg_namelen = sizeof from;
        reply.msg_iov = &part;
        reply.msg_iovlen = 1;
        const ssize_t received = recvmsg(netlink.Get(), &reply, 0);
        if (received < 0)
            return fail(SystemError("rtnetlink reply"));
        // A nonzero nl_pid means the reply came from another process rather than the kernel, whose
        // port id is 0.
        if ((reply.msg_flags & MSG_TRUNC) != 0 || from.nl_pid != 0)
            return fail(QStringLiteral("rtnetlink reply: cut short or not from the kernel"));
        int length = int(received);
        for (const nlmsghdr* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, length);
             message = NLMSG_NEXT(message, length)) {
            if (message->nlmsg_seq != request.header.nlmsg_seq)
                continue;
            if (message->nlmsg_type == NLMSG_DONE)
                return links;
            if (message->nlmsg_type == NLMSG_ERROR)
                return fail(QStringLiteral("rtnetlink: the kernel refused the request"));
            // Messages too short to hold an ifinfomsg are skipped, so ParseLink never reads past
            // one.
            if (message->nlmsg_type != RTM_NEWLINK || message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
                continue;
            // The check comes before append, so the list holds at most kMostLinks links.
            if (links.size() == kMostLinks)
                return fail(QStringLiteral("rtnetlink: more than %1 interfaces").arg(kMostLinks));
            links.append(ParseLink(message));
        }
    }
    return fail(QStringLiteral("rtnetlink: the interface list did not end"));
}

} // namespace lulib::sim

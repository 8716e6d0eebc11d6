#pragma once

#include <QByteArray>
#include <QString>

namespace lulib::test {

// The extended attributes that hold a file's access ACL and a folder's
// default ACL.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// An ACL between the short text of the acl tools, entries in their order and
// separated by commas ("user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---"),
// and the value of its extended attribute. A null array or an empty text
// when the other side is no ACL.
QByteArray AclValue(const QString& text);
QString AclText(const QByteArray& value);

} // namespace lulib::test

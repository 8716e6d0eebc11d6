#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace lulib::test {

// Every extended attribute of one name, by its full name: a file's access
// ACL, a folder's default ACL, user.*, security.* and trusted.* (the tests
// read them as root).
using Attributes = std::map<QByteArray, QByteArray>;

// Of the name itself, not what a link leads to; none when it is not there.
Attributes AttributesOf(const QString& path);

// Each attribute by its name and size, an ACL in its text; "none" when
// there are none.
QString DescribeAttributes(const Attributes& attributes);

} // namespace lulib::test

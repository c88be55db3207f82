#pragma once

// The Perl text of the order scripts, in parts the writer puts together after the lines of settings it writes
// first. The scripts are plain Perl 5 with core modules only (Encode, Fcntl, MIME::QuotedPrint), so that any host
// that runs CGI runs them.
namespace zt::orderscript {

// Reads the post, decodes it, settles the order number, rebuilds the order details from the tags and attributes
// the order summary writes, and defines the answers: confirmation() and failure(). Expects $mailto.
extern const char* const common;
// Mails the order as a MIME message through $mailprog with @mailargs.
extern const char* const mail;
// Stores the order in the orders page at $orderfilepath.
extern const char* const orderFile;

} // namespace zt::orderscript

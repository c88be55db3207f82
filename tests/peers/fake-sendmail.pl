#!/usr/bin/perl
# Stands in for sendmail in the order-script tests. Records what it was given: its arguments, one a line, in
# "$ZT_SENDMAIL_RECORD.args", and the message read from standard input, byte for byte, in "$ZT_SENDMAIL_RECORD.msg".
# Like sendmail, it takes a line holding a single "." as the end of the message unless it is given -oi or -i.
use strict;
use warnings;

my $record = $ENV{'ZT_SENDMAIL_RECORD'} or die "fake-sendmail: ZT_SENDMAIL_RECORD is not set\n";
binmode(STDIN);
my $message = do { local $/; <STDIN> };
$message = '' unless defined $message;
$message =~ s/(^|\n)\.\r?\n.*\z/$1/s unless grep { $_ eq '-oi' || $_ eq '-i' } @ARGV;

open(my $args, '>', "$record.args") or die "fake-sendmail: $record.args: $!\n";
print $args map { "$_\n" } @ARGV;
close($args) or die "fake-sendmail: $record.args: $!\n";

open(my $msg, '>', "$record.msg") or die "fake-sendmail: $record.msg: $!\n";
binmode($msg);
print $msg $message;
close($msg) or die "fake-sendmail: $record.msg: $!\n";
exit 0;

#!/usr/bin/perl
# Starts a program when a gate opens, so that many processes begin at the same moment.
# Usage: start-gate.pl READY GATE PROGRAM ARGS...
# Appends one byte to READY (the test counts them to know that every process is waiting), waits for a shared lock
# on GATE (the test holds an exclusive lock on it until all are waiting), then replaces itself with PROGRAM; the
# environment, standard input and standard output pass on unchanged.
use strict;
use warnings;
use Fcntl qw(:flock);

my ($ready, $gate, @command) = @ARGV;
die "usage: start-gate.pl READY GATE PROGRAM ARGS...\n" unless @command;
open(my $r, '>>', $ready) or die "start-gate: $ready: $!\n";
syswrite($r, 'x') == 1 or die "start-gate: $ready: $!\n";
close($r);
open(my $g, '<', $gate) or die "start-gate: $gate: $!\n";
flock($g, LOCK_SH) or die "start-gate: $gate: $!\n";
close($g);
exec { $command[0] } @command or die "start-gate: $command[0]: $!\n";

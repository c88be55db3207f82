// The Perl text of the order scripts (see OrderScriptText.h).
#include "core/generator/render/OrderScriptText.h"

namespace zt::orderscript {

// Perl that runs before the mail or orders-page text. It refuses a request that is not a POST or
// exceeds 262144 bytes, and decodes the form by its _charset_ or a UTF-8 test. A posted order
// number is kept only in the form 8 digits-6 digits-4 to 12 capitals or digits. $orderhash, over
// every field but the number and _charset_, tells a repost from a new order. The details keep only
// listed tags and attributes. With ztvprices.txt every line is priced again: amount(12.5) gives
// "12.50" with two decimals and "13" with none. Differences go into $warning.
const char* const common = R"pl(use strict;
use Digest::SHA ();
use Encode ();
use Fcntl qw(:DEFAULT :flock);
use MIME::QuotedPrint ();
use POSIX ();

my $subject = 'Web Order v2.0';
my $lockseconds = 10;
my $maxpost = 262144;
$SIG{PIPE} = 'IGNORE';

# The script's own folder, where its data files are, whatever folder the server runs it in.
my $here = $0 =~ m{^(.*)/} ? $1 : '.';
$here = '/' if $here eq '';

# ---- refusals before the post is read: a request that is not a post, and a post larger than any order
sub refuse {
    my ($status, $extra, $text) = @_;
    binmode(STDOUT);
    print "Status: $status\n${extra}Content-type: text/html; charset=UTF-8\n\n" .
          "<HTML><HEAD><TITLE>$text</TITLE></HEAD><BODY><H2>$text</H2></BODY></HTML>\n";
    exit 1;
}
refuse('405 Method Not Allowed', "Allow: POST\n", 'Orders are sent from the shop\'s order summary')
    unless ($ENV{'REQUEST_METHOD'} || '') eq 'POST';
my $length = $ENV{'CONTENT_LENGTH'} || 0;
refuse('411 Length Required', '', 'The order has no length') unless $length =~ /^[0-9]{1,12}\z/;
refuse('413 Payload Too Large', '', 'The order is too large') if $length > $maxpost;

# ---- the post: url-decoded, then decoded from the encoding the browser used (its "_charset_" field) or, without
# one, from UTF-8 when the bytes are UTF-8 and from Windows-1252 otherwise
my $stuff = '';
while (length($stuff) < $length) {
    my $got = read(STDIN, $stuff, $length - length($stuff), length($stuff));
    last unless $got;
}
my %Form;
foreach my $pair (split(/&/, $stuff)) {
    my ($name, $value) = split(/=/, $pair, 2);
    next unless defined $name;
    $value = '' unless defined $value;
    foreach ($name, $value) {
        tr/+/ /;
        s/%([a-fA-F0-9][a-fA-F0-9])/pack("C", hex($1))/eg;
    }
    $Form{$name} = $value;
}
my $charset = $Form{'_charset_'} || '';
if ($charset !~ /^(utf-?8|windows-1252|iso-8859-1|us-ascii)$/i) {
    my $all = join('', values %Form);
    $charset = eval { Encode::decode('UTF-8', $all, Encode::FB_CROAK); 1 } ? 'UTF-8' : 'cp1252';
}
$charset = 'cp1252' if $charset =~ /^(windows-1252|iso-8859-1|us-ascii)$/i;
foreach my $name (keys %Form) {
    $Form{$name} = Encode::decode($charset, $Form{$name});
    # Server-side comments out: from the first opening to the last closing, found without a pattern that backtracks.
    my $open = index($Form{$name}, '<!--');
    my $close = $open < 0 ? -1 : rindex($Form{$name}, '-->');
    substr($Form{$name}, $open, $close + 3 - $open) = '' if $open >= 0 && $close >= $open + 4;
}

# ---- the order number: the browser's (date, time and a random part), or one made here
sub new_number {
    my @t = gmtime();
    return sprintf('%04d%02d%02d-%02d%02d%02d-', $t[5] + 1900, $t[4] + 1, $t[3], $t[2], $t[1], $t[0]) .
           join('', map { ('A' .. 'Z', 0 .. 9)[int(rand(36))] } 1 .. 6);
}
my $ordno = $Form{'ordernumber'} || '';
$ordno = new_number() unless $ordno =~ /\A[0-9]{8}-[0-9]{6}-[A-Z0-9]{4,12}\z/;
# What makes a repost the same order: every posted field but the number and the encoding's name.
my $orderhash = Digest::SHA::sha256_hex(Encode::encode('UTF-8', join("\0", map { "$_=$Form{$_}" }
                                                                    grep { !/\A(ordernumber|_charset_)\z/ }
                                                                    sort keys %Form)));

# ---- the order details, rebuilt from the tags and attributes the order summary writes; everything else is text
my %allowed = (
    'html' => '', 'head' => '', 'title' => '', 'meta' => '', 'body' => 'bgcolor text link vlink alink background', 'form' => '', 'center' => '',
    'table' => 'border cellspacing cellpadding width align bgcolor', 'tr' => 'bgcolor align valign',
    'td' => 'bgcolor align valign colspan rowspan width', 'th' => 'bgcolor align valign colspan rowspan width',
    'font' => 'color size face', 'b' => '', 'u' => '', 'i' => '', 'br' => '', 'p' => 'align', 'pre' => '',
    'h1' => 'align', 'h2' => 'align', 'h3' => 'align', 'hr' => '', 'input' => 'type value onclick',
);

sub text_html {
    my ($text) = @_;
    $text =~ s/&(?!(#[0-9]{1,7}|#x[0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    return $text;
}

sub plain_html {
    my ($text) = @_;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    return $text;
}

sub clean_tag {
    my ($piece, $forms) = @_;
    return undef unless $piece =~ /^<(\/?)([A-Za-z][A-Za-z0-9]*)(.*)>$/s;
    my ($end, $name, $rest) = ($1, lc($2), $3);
    return undef unless exists $allowed{$name};
    return '' if $name =~ /^(html|head|title|meta)$/ || ($name eq 'input' && !$forms);
    return "</\U$name\E>" if $end;
    my %ok = map { $_ => 1 } split(/ /, $allowed{$name});
    my $tag = "<\U$name\E";
    while ($rest =~ /([A-Za-z][A-Za-z-]*)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s"'>]+))?/g) {
        my ($attr, $value) = (lc($1), defined $2 ? $2 : '');
        $value =~ s/^(["'])(.*)\1$/$2/s;
        next unless $ok{$attr};
        if ($attr eq 'onclick') {
            next unless $value eq 'self.parent.Header.leaveshop()';
        } elsif ($attr eq 'type') {
            next unless $value =~ /^(button|hidden)$/i;
        } elsif ($attr eq 'background') {
            next unless $value =~ m{^(https?://)?[A-Za-z0-9_./~%-]+$} && $value !~ /^[A-Za-z][A-Za-z0-9+.-]*:(?!\/\/)/;
        } elsif ($attr ne 'value') {
            next unless $value =~ /^[#A-Za-z0-9 %.,+_-]*$/;
        }
        $tag .= " \U$attr\E=\"" . text_html($value) . '"';
    }
    return $tag . '>';
}

# The posted details as HTML again: only allowed tags, allowed attributes with harmless values; $forms keeps the
# buttons of the confirmation page (for a page, not for the mail or the orders page).
sub clean_html {
    my ($html, $forms) = @_;
    my $out = '';
    foreach my $piece (split(/(<[^<>]*>)/, $html)) {
        my $tag = $piece =~ /^</ ? clean_tag($piece, $forms) : undef;
        $out .= defined $tag ? $tag : text_html($piece);
    }
    return $out;
}

# The text of cleaned HTML: one row a line, cells apart.
sub html_plain {
    my ($h) = @_;
    $h =~ s/\r?\n/ /g;
    $h =~ s/<\/T[DH]>/  /g;
    $h =~ s/<(\/?(TR|TABLE|P|CENTER|H[123]|PRE)|BR|HR)\b[^>]*>/\n/g;
    $h =~ s/<[^>]*>//g;
    $h =~ s/&#([0-9]{1,7});/chr($1)/eg;
    $h =~ s/&#x([0-9a-fA-F]{1,6});/chr(hex($1))/eg;
    my %named = ('lt' => '<', 'gt' => '>', 'quot' => '"', 'apos' => "'", 'nbsp' => ' ');
    $h =~ s/&(lt|gt|quot|apos|nbsp);/$named{$1}/g;
    $h =~ s/&amp;/&/g;
    $h =~ s/\r\n?/\n/g;
    # Blanks at the ends of the lines and of the whole text out, each run looked at once (a pattern that ends in
    # blanks before a line end would try every blank of a long run again).
    $h = join("\n", map { trim_blanks($_) } split(/\n/, $h, -1));
    $h =~ s/\n{3,}/\n\n/g;
    $h =~ s/\A\s+//;
    $h = reverse($h);
    $h =~ s/\A\s+//;
    return scalar(reverse($h)) . "\n";
}

sub trim_blanks {
    my ($t) = @_;
    $t =~ s/\A[ \t]+//;
    $t = reverse($t);
    $t =~ s/\A[ \t]+//;
    return scalar reverse($t);
}

# ---- answers
sub lock_within {
    my ($fh) = @_;
    my $until = time() + $lockseconds;
    until (flock($fh, LOCK_EX | LOCK_NB)) {
        return 0 if time() >= $until;
        select(undef, undef, undef, 0.05);
    }
    return 1;
}

sub answer {
    my ($status, $page) = @_;
    binmode(STDOUT);
    print "Status: $status\n" if $status ne '';
    print "Content-type: text/html; charset=UTF-8\n\n";
    print Encode::encode('UTF-8', $page);
}

# A warning at the top of the order when its figures are not the shop's.
my $warning = '';

my $details = defined $Form{'OrderDetails'} ? $Form{'OrderDetails'} : '';
my $stored = clean_html($details, 0);
$stored =~ s/<\/?BODY\b[^>]*>//g;

# ---- the price check: each line of the order against the shop's prices and options, and the sub-total, tax and
# shipping worked out again by the cart's own rules from the data the generator writes beside the script (prices,
# options, tax factors, shipping ranges and delivery charges); without the data, no check, and the order says so
my (%price, %sets, %rules);
# The lines of a checked order by the shop's prices (code, options, quantity, price, price with tax, line total) and
# its sub-total, tax, shipping and total.
my (@checked, @checkedtotals);
if (!open(my $data, '<', "$here/ztvprices.txt")) {
    $warning = "The prices in this order were not checked: ztvprices.txt is missing beside the script.\n";
} else {
    binmode($data);
    while (my $line = <$data>) {
        $line =~ s/\r?\n\z//;
        next if $line =~ /^#/;
        my ($kind, @f) = split(/\t/, Encode::decode('UTF-8', $line), -1);
        next unless defined $kind;
        if ($kind eq 'P' && @f >= 8) {
            $price{"$f[0]\t$f[1]"} = [@f[2 .. 7]];
        } elsif ($kind eq 'O' && @f >= 2) {
            $sets{$f[0]} = [$f[1], [@f[2 .. $#f]]];
        } elsif ($kind eq 'S' && @f >= 8) {
            push(@{$rules{"S$f[0]"}}, [@f[1 .. 7]]);
        } elsif ($kind =~ /^[BD]$/ && @f >= 1) {
            $rules{$kind . $f[0]} = [@f[1 .. $#f]];
        } elsif ($kind =~ /^[TWKM]$/) {
            $rules{$kind} = [@f];
        }
    }
    close($data);
}

# Math.round of the shop's script: halves up.
sub jsround { return POSIX::floor($_[0] + 0.5); }
# The currency's decimals and decimal separator, as the pages show amounts.
my ($decimals, $separator) = @{$rules{'M'} || [2, '.']};
$decimals = 2 unless defined $decimals && $decimals =~ /^[0-9]\z/;
$separator = '.' unless defined $separator && length($separator) == 1;
# An amount in the currency's smallest unit as the shop's script shows it: rounded on the figure it holds.
sub units { return $decimals > 0 ? jsround($_[0] * 100) : jsround($_[0]) * 100; }
# An amount as the pages show it (the shop's dec2, with a point): the same units, the same digits.
sub amount {
    my $n = units($_[0]);
    my $s = sprintf('%03d', abs($n));
    $s = substr($s, 0, -2) . ($decimals > 0 ? '.' . substr($s, -2) : '');
    return ($n < 0 ? '-' : '') . $s;
}
sub number { return defined $_[0] && $_[0] =~ /\A-?[0-9]{1,24}(\.[0-9]{1,24})?([eE][-+]?[0-9]{1,3})?\z/; }
# Two figures differ when the pages would show them differently.
sub differs { return units($_[0]) != units($_[1]); }

# An option text as the shop's script passes it on: without the characters the pages leave out or escape, blanks
# run together. Lossy: every character beyond ASCII as the replacement character, for a post from pages that a
# host labelled with an encoding they are not in (their other characters arrive as replacement characters).
sub optiontext {
    my ($t, $lossy) = @_;
    $t =~ s/[^\x00-\x7f]/\x{FFFD}/g if $lossy;
    $t =~ tr/'"&<>//d;
    $t =~ s/\s+/ /g;
    $t =~ s/^ | $//g;
    return $t;
}

# The options a product's line may carry: for each of its option sets in turn, the set's title and one of its options.
sub options_offered {
    my ($ids, $chosen) = @_;
    my $lossy = $chosen =~ /\x{FFFD}/;
    my $pattern = '';
    foreach my $id (grep { $_ ne '' } split(/,/, $ids)) {
        my $set = $sets{$id};
        return 1 unless $set; # a set the pages cannot show: nothing to check it against
        $pattern .= ($pattern eq '' ? '' : ' ?') . quotemeta(optiontext($set->[0], $lossy)) . ' ?: ?(?:' .
                    join('|', map { quotemeta(optiontext($_, $lossy)) } @{$set->[1]}) . ')';
    }
    return optiontext($chosen, $lossy) =~ /^$pattern$/;
}

# The shipping charge of an amount (items or weight) of a class, as the cart's calcship works it out.
sub shipping_charge {
    my ($side, $amount, $class) = @_;
    my @rows = @{$rules{"S$side"} || []};
    my $percharge = ($rules{"B$side"} || ['0'])->[0] eq '1';
    my $q = $amount;
    $q = jsround($q + 0.5) if $q != jsround($q);
    for (my $k = $#rows; $k >= 0; --$k) {
        my $bound = $k == 0 ? 0 : $rows[$k - 1][0];
        next if $bound == -1;
        next unless $q > $bound;
        my $charge = $class =~ /^[0-5]$/ ? $rows[$k][$class + 1] : 0;
        return $percharge ? $q * $charge : $charge;
    }
    return 0;
}

if (%price) {
    my @differ;
    my $side = ($Form{'side'} || '') eq 'r' ? 'r' : 'n';
    my $trade = defined $Form{'trade'} ? $Form{'trade'} : '';
    if ($side eq 'r' && !($rules{'K'} &&
                          Digest::SHA::sha256_hex(Encode::encode('UTF-8', $trade)) eq $rules{'K'}[0])) {
        push(@differ, 'the order asks for the trade prices but does not come from the trade pages');
        $side = 'n';
    }
    my @totals = split(/ /, defined $Form{'carttotals'} ? $Form{'carttotals'} : '');
    my ($taxed, $region, $delivery) = split(/ /, defined $Form{'cartchoices'} ? $Form{'cartchoices'} : '');
    if (!defined $Form{'cartlines'} || @totals != 4 || grep { !number($_) } @totals) {
        push(@differ, 'the order carries no figures to check');
    } else {
        my ($totex, $tottax, $totship, $tot) = @totals;
        my ($taxalt, $taxshipping, $shiprate, $taxchoice) = @{$rules{'T'} || [0, 0, 0, 0]};
        my @factors = @{$rules{'W'} || []};
        my @charges = @{$rules{"D$side"} || []};
        my $perline = ($rules{"B$side"} || ['0', '0'])->[1] eq '1';
        $taxed = 1 unless defined $taxed && $taxed =~ /^[01]$/;
        if (!$taxed && !$taxchoice) {
            push(@differ, 'the order is not taxed, but the shop taxes every order');
            $taxed = 1;
        }
        my $factor = defined $region && $region =~ /^[0-9]{1,4}$/ && $region < @factors ? $factors[$region] : undef;
        if ($taxalt == 1 && !defined $factor) {
            push(@differ, 'a tax region the shop does not have');
            $factor = 1;
        }
        my ($goods, $tax, $shipping) = (0, 0, 0);
        my @byclass = (0, 0, 0, 0, 0, 0);
        foreach my $line (split(/\r?\n/, $Form{'cartlines'})) {
            my ($code, $qty, $ex, $inc, $chosen) = split(/\t/, $line, 5);
            my $shop = defined $code ? $price{"$side\t$code"} : undef;
            if (!$shop || !defined $qty || $qty !~ /^[0-9]{1,9}$/ || !number($ex) || !number($inc)) {
                push(@differ, 'a line the shop does not sell: ' . $line);
                next;
            }
            my ($shopex, $shopinc, $weight, $perweight, $class, $ids) = @$shop;
            push(@differ, "$code at " . amount($ex) . ', the shop\'s price ' . amount($shopex))
                if differs($ex, $shopex);
            push(@differ, "$code at " . amount($inc) . ' with tax, the shop\'s price ' . amount($shopinc))
                if differs($inc, $shopinc);
            $chosen = '' unless defined $chosen;
            push(@differ, "$code with the options \"" . optiontext($chosen) . '", which the shop does not offer')
                unless options_offered($ids, $chosen);
            # The line's amounts as the cart's calcprice works them out.
            my $w = $shopex * $qty;
            my $w1 = !$taxed ? 0 : $taxalt == 1 ? ($shopex * $qty * $factor) - $w : ($shopinc * $qty) - $w;
            $goods += $w;
            $tax += $w1;
            push(@checked, [$code, optiontext($chosen), $qty, $shopex, $shopinc, $w + $w1]);
            my $toship = $perweight != 0 ? ($qty / $perweight) * $weight : $weight * 9**9**9;
            if ($perline) {
                $shipping += shipping_charge($side, $toship, $class);
            } elsif ($class =~ /^[0-5]$/) {
                $byclass[$class] += $toship;
            }
        }
        unless ($perline) {
            $shipping += shipping_charge($side, $byclass[$_], $_) foreach (0 .. 5);
        }
        if (defined $delivery && $delivery =~ /^[0-9]{1,4}$/ && $delivery < @charges) {
            $shipping += $charges[$delivery];
        } else {
            push(@differ, 'a delivery method the shop does not offer');
        }
        if ($taxshipping) {
            $tax += $shipping * ($taxalt == 1 ? $factor - 1 : $shiprate);
        }
        push(@differ, 'sub-total ' . amount($totex) . ', from the shop\'s prices ' . amount($goods))
            if differs($totex, $goods);
        push(@differ, 'tax ' . amount($tottax) . ', by the shop\'s rates ' . amount($tax)) if differs($tottax, $tax);
        push(@differ, 'shipping ' . amount($totship) . ', by the shop\'s charges ' . amount($shipping))
            if differs($totship, $shipping);
        push(@differ, 'total ' . amount($tot) . ', its parts add up to ' . amount($totex + $tottax + $totship))
            if differs($tot, $totex + $tottax + $totship);
        @checkedtotals = ($goods, $tax, $shipping, $goods + $tax + $shipping);
        my $shown = html_plain($stored);
        (my $comma = amount($tot)) =~ s/\./$separator/;
        push(@differ, 'the details do not show the total ' . amount($tot))
            unless index($shown, amount($tot)) >= 0 || index($shown, $comma) >= 0;
    }
    $warning = "The prices in this order differ from the shop's: " . join('; ', @differ) . ".\n" if @differ;
}

# The checked order as the merchant reads it, as text and as HTML: what the shop's data makes of the posted lines.
sub shown {
    (my $a = amount($_[0])) =~ s/\./$separator/;
    return $a;
}
my ($checkedtext, $checkedhtml) = ('', '');
if (@checkedtotals) {
    my @names = ('Sub-total', 'Tax', 'Shipping', 'Total');
    $checkedtext = "The order by the shop's prices:\n";
    $checkedhtml = "<P><B>The order by the shop's prices:</B></P>\n<TABLE BORDER=1 CELLSPACING=0>\n";
    foreach my $row (@checked) {
        my ($code, $options, $qty, $ex, $inc, $total) = @$row;
        my $what = $code . ($options ne '' ? " ($options)" : '');
        $checkedtext .= "$qty x $what at " . shown($ex) . ' (' . shown($inc) . ' with tax): ' . shown($total) . "\n";
        $checkedhtml .= "<TR><TD>$qty</TD><TD>" . plain_html($what) . '</TD><TD ALIGN=RIGHT>' . shown($ex) .
                        '</TD><TD ALIGN=RIGHT>' . shown($inc) . '</TD><TD ALIGN=RIGHT>' . shown($total) . "</TD></TR>\n";
    }
    foreach my $k (0 .. 3) {
        $checkedtext .= $names[$k] . ': ' . shown($checkedtotals[$k]) . "\n";
        $checkedhtml .= "<TR><TD COLSPAN=4 ALIGN=RIGHT>$names[$k]</TD><TD ALIGN=RIGHT>" . shown($checkedtotals[$k]) .
                        "</TD></TR>\n";
    }
    $checkedtext .= "\nAs the shopper's order summary showed it:\n";
    $checkedhtml .= "</TABLE>\n<P><B>As the shopper's order summary showed it:</B></P>\n";
}

sub confirmation {
    my $page = clean_html($details, 1);
    my $note = '<P ALIGN="CENTER"><B>Order number: ' . $ordno . '</B></P>';
    $page = "<BODY>$page</BODY>" unless $page =~ /<BODY\b[^>]*>/;
    $page =~ s/(<BODY\b[^>]*>)/$1$note/;
    $page =~ s/<\/BODY>/<SCRIPT TYPE="text\/javascript">try { if (parent != self && parent.ordersent) parent.ordersent(); } catch (e) {}<\/SCRIPT><\/BODY>/
        or $page .= '<SCRIPT TYPE="text/javascript">try { if (parent != self && parent.ordersent) parent.ordersent(); } catch (e) {}</SCRIPT>';
    answer('', '<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">' .
           "<TITLE>Order $ordno</TITLE></HEAD>\n$page\n</HTML>\n");
    exit 0;
}

sub failure {
    my $shop = plain_html($mailto);
    answer('500 Internal Server Error',
           '<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">' .
           "<TITLE>Your order was not received</TITLE></HEAD>\n<BODY>\n<H2>Your order was not received</H2>\n" .
           "<P>Sorry, the shop could not take your order (order number $ordno). Nothing has been sent.</P>\n" .
           "<P>Please try again in a few minutes, or send your order by e-mail to " .
           "<A HREF=\"mailto:$shop\">$shop</A>.</P>\n</BODY></HTML>\n");
    exit 1;
}
)pl";

// Mails the order as multipart/alternative, with text and HTML parts both in quoted-printable
// UTF-8. ztvmail.seen holds lines of "time number hash". Under an exclusive lock taken within ten
// seconds, lines older than 86400 seconds are dropped. A line with the same number and hash
// confirms at once without mailing, and a number seen with another hash is replaced by
// new_number() until it is unused. The seen file is rewritten only after the mail program closes
// without error. Without the file or the lock, the mail is sent unchecked. Reply-To is set only
// for an address with one @ and printable ASCII.
const char* const mail =
    R"pl(# ---- the mail: a MIME message with the order as text and as HTML, from the shop to the shop, the shopper's address
# to reply to; an order number already sent within a day is not sent again
my $seenfile = "$here/ztvmail.seen";

sub header_text {
    my ($t) = @_;
    $t =~ tr/\r\n//d;
    return $t;
}

sub encoded_header {
    my $t = header_text($_[0]);
    return $t =~ /[^\x20-\x7e]/ ? Encode::encode('MIME-Q', $t) : $t;
}

# Quoted-printable UTF-8: no line over 76 characters, and none that is a single "." (which ends a message).
# Blanks before a line end go first: they show nothing, and the encoder looks at such a run again for each blank.
sub qp {
    my $t = join("\n", map { trim_blanks($_) } split(/\n/, $_[0], -1));
    my $q = MIME::QuotedPrint::encode_qp(Encode::encode('UTF-8', $t));
    $q =~ s/^\./=2E/mg;
    return $q;
}

# The numbers sent within the last day, one "time number content-hash" a line; without the file the order is sent all
# the same. A repost of the same order is confirmed without being sent again; a different order under a number
# already used gets a number of its own.
my ($seen, @keep);
if (sysopen($seen, $seenfile, O_RDWR | O_CREAT, 0666) && lock_within($seen)) {
    my $all = '';
    while (sysread($seen, my $buffer, 65536)) { $all .= $buffer; }
    my %used;
    foreach (split(/\n/, $all)) {
        my ($when, $number, $hash) = split(/ /);
        next unless defined $number && $when =~ /\A[0-9]{1,12}\z/ && $when > time() - 86400;
        confirmation() if $number eq $ordno && defined $hash && $hash eq $orderhash;
        $used{$number} = 1;
        push(@keep, $_ . "\n");
    }
    $ordno = new_number() while $used{$ordno};
} else {
    undef $seen;
}

my $to = header_text($mailto);
my $email = header_text(defined $Form{'email'} ? $Form{'email'} : '');
my $replyto =
  $email =~ /^[^\s\@<>()\[\],;:\\"]+\@[^\s\@<>()\[\],;:\\"]+$/ && $email !~ /[^\x21-\x7e]/ ? $email : '';
my $title = defined $Form{'title'} ? $Form{'title'} : '';
my @days = qw(Sun Mon Tue Wed Thu Fri Sat);
my @months = qw(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec);
my @now = gmtime();
my $date = sprintf('%s, %02d %s %04d %02d:%02d:%02d +0000', $days[$now[6]], $now[3], $months[$now[4]],
                   $now[5] + 1900, $now[2], $now[1], $now[0]);
my $domain = $to =~ /\@([A-Za-z0-9.-]+)$/ ? $1 : 'localhost';
my $boundary = "=_order_$ordno";
my $text = ($title ne '' ? "$title\n" : '') . "Order number: $ordno\n\n" . $warning . $checkedtext .
           html_plain($stored);
my $html = '<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8"></HEAD><BODY>' . "\n" .
           ($title ne '' ? '<P><B>' . plain_html($title) . "</B></P>\n" : '') . "<P>Order number: $ordno</P>\n" .
           ($warning ne '' ? '<P><B>' . plain_html($warning) . "</B></P>\n" : '') . $checkedhtml .
           "$stored\n</BODY></HTML>\n";
my $message = "To: $to\nFrom: $to\n" . ($replyto ne '' ? "Reply-To: $replyto\n" : '') .
              'Subject: ' . encoded_header("$subject $ordno") . "\nDate: $date\n" .
              "Message-ID: <$ordno." . time() . ".$$\@$domain>\nMIME-Version: 1.0\n" .
              "Content-Type: multipart/alternative; boundary=\"$boundary\"\n\n" .
              "--$boundary\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n" .
              qp($text) .
              "\n--$boundary\nContent-Type: text/html; charset=UTF-8\nContent-Transfer-Encoding: quoted-printable\n\n" .
              qp($html) . "\n--$boundary--\n";


my $mail;
open($mail, '|-', $mailprog, @mailargs) or failure();
binmode($mail);
print $mail $message;
close($mail) or failure();
if ($seen) {
    push(@keep, time() . " $ordno $orderhash\n");
    truncate($seen, 0);
    sysseek($seen, 0, 0);
    syswrite($seen, join('', @keep));
    close($seen);
}
confirmation();
)pl";

// Stores the order in the orders page, whose path is taken from the script's folder unless it
// starts with / or a drive letter. The page is read whole under the lock, and a repost found by
// its "<!--Order number hash-->" comment is only confirmed. The entry goes in at the start of the
// line holding the marker: for a page "a\n<!--InsertHere-->\n" the position is 2, and the entry
// plus the old rest is written from there. An empty page becomes the new page, and a page without
// the marker gets entry and marker appended. A short write puts the old tail back before
// failure().
const char* const orderFile =
    R"pl(# ---- the orders page: the order goes in above the marker line (at the end when the page has none); a page that is
# missing is made; an order number stored already is not stored again
# A path that is not absolute is taken from the script's own folder.
$orderfilepath = "$here/$orderfilepath" unless $orderfilepath =~ m{\A(/|[A-Za-z]:)};
my $newpage = '<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8"><TITLE>Orders</TITLE>' .
              "</HEAD><BODY>\n<!--InsertHere-->\n</BODY></HTML>\n";
my @now = gmtime();
my $received = sprintf('%04d-%02d-%02d %02d:%02d:%02d UTC', $now[5] + 1900, $now[4] + 1, $now[3], $now[2], $now[1],
                       $now[0]);
my $fh;
sysopen($fh, $orderfilepath, O_RDWR | O_CREAT, 0666) or failure();
binmode($fh);
lock_within($fh) or failure();
my $page = '';
while (1) {
    my $got = sysread($fh, my $buffer, 65536);
    failure() unless defined $got;
    last if $got == 0;
    $page .= $buffer;
}
# A repost of the same order is confirmed without being stored again; a different order under a number already
# stored gets a number of its own.
confirmation() if index($page, "<!--Order $ordno $orderhash-->") >= 0;
while (index($page, "<!--Order $ordno-->") >= 0 || index($page, "<!--Order $ordno ") >= 0) {
    $ordno = new_number();
}
my $entry = Encode::encode('UTF-8', "<!--Order $ordno $orderhash-->\n<P><B>Order number: $ordno</B> (received " .
                           "$received)</P>\n" . ($warning ne '' ? '<P><B>' . plain_html($warning) . "</B></P>\n" : '') .
                           $checkedhtml . "$stored<br>\n");
# A rule for Apache-style hosts beside the page, unless its folder has rules of its own: written whole under another
# name and renamed, so that a full disk never leaves an empty rules file in its place, and written again over an empty
# one (which a full disk left before).
my $rules = ($orderfilepath =~ m{^(.*/)} ? $1 : '') . '.htaccess';
unless (-s $rules) {
    my $part = "$rules.$$";
    if (sysopen(my $out, $part, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        my $ok = print $out $denyrules;
        $ok = close($out) && $ok;
        unlink($part) unless $ok && rename($part, $rules);
    }
}
my $at = index($page, '<!--InsertHere-->');
my ($pos, $tail);
if ($page eq '') {
    ($pos, $tail) = (0, $newpage);
    $tail =~ s/<!--InsertHere-->/$entry<!--InsertHere-->/;
} elsif ($at < 0) {
    ($pos, $tail) = (length($page), ($page =~ /\n\z/ ? '' : "\n") . $entry . "<!--InsertHere-->\n");
} else {
    $pos = rindex($page, "\n", $at) + 1;
    $tail = $entry . substr($page, $pos);
}
my $written = sysseek($fh, $pos, 0) && syswrite($fh, $tail);
unless (defined $written && $written == length($tail)) {
    # Put back what followed the insertion point, which the longer text overwrote.
    truncate($fh, $pos);
    sysseek($fh, $pos, 0);
    syswrite($fh, substr($page, $pos));
    failure();
}
close($fh) or failure();
confirmation();
)pl";

} // namespace zt::orderscript

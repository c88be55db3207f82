#!/usr/bin/python3
"""Reads a mail message as a mail system does and prints it as JSON, for the order-script tests.

Parses strictly with Python's email package (any defect is an error), and prints the headers, the longest line in
bytes, and each leaf part with its content type, charset, transfer encoding and decoded text. Exit status 1 with the
reason on stderr when the message is not a standard one.
"""
import email
import email.policy
import json
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    try:
        message = email.message_from_bytes(data, policy=email.policy.strict)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            parts.append({
                'type': part.get_content_type(),
                'charset': part.get_content_charset(),
                'encoding': part.get('Content-Transfer-Encoding', ''),
                'text': part.get_content(),
            })
        headers = {}
        for name, value in message.items():
            headers.setdefault(name.lower(), []).append(str(value))
    except Exception as error:  # the strict policy raises on any defect
        print(f'mail-parts: {type(error).__name__}: {error}', file=sys.stderr)
        return 1
    lines = data.split(b'\n')
    print(json.dumps({
        'headers': headers,
        'type': message.get_content_type(),
        'longest': max(len(line.rstrip(b'\r')) for line in lines),
        'parts': parts,
    }))
    return 0


if __name__ == '__main__':
    sys.exit(main())

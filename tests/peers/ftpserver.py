#!/usr/bin/env python3
"""A loopback FTP or FTPS server (pyftpdlib) for the publish tests.

Serves one user whose home is --root; the password comes from the environment variable FTP_TEST_PASSWORD, so
it is on no command line. Prints the port it listens on, then serves until killed. With --cert and --key it
demands TLS on the control and data connections (explicit FTPS). With --hold FILE it stops answering the first
upload while FILE exists, writing FILE.held when it does, so a test can look at the client mid-run.
"""
import argparse
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--hold")
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, os.environ["FTP_TEST_PASSWORD"], args.root, perm="elradfmwMT")

base = TLS_FTPHandler if args.cert else FTPHandler


class Handler(base):
    held = False

    def ftp_STOR(self, file, mode="w"):
        if args.hold and not Handler.held:
            Handler.held = True
            with open(args.hold + ".held", "w"):
                pass
            while os.path.exists(args.hold):
                time.sleep(0.05)
        return super().ftp_STOR(file, mode)


Handler.authorizer = authorizer
Handler.passive_ports = None
if args.cert:
    from pyftpdlib.handlers import TLS_DTPHandler

    class DataHandler(TLS_DTPHandler):
        # curl starts the data connection's TLS handshake as soon as it connects, before STOR; pyftpdlib closes a
        # data connection that is readable before its transfer command. Let the handshake run.
        def readable(self):
            if not self.receive and not self._initialized:
                return self._ssl_want_read or self._ssl_accepting
            return super().readable()

    Handler.dtp_handler = DataHandler
    Handler.certfile = args.cert
    Handler.keyfile = args.key
    Handler.tls_control_required = True
    Handler.tls_data_required = True

server = FTPServer(("127.0.0.1", args.port), Handler)
print(server.address[1], flush=True)
server.serve_forever()

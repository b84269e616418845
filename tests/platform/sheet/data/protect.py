# Saves requisition_lines.fods as a password-protected legacy workbook (password "secret"),
# for the tests of protected files. Run with the system Python and a free spreadsheet program's UNO
# bridge (Debian: libreoffice-calc-nogui, python3-uno):
#   soffice --headless --accept="socket,port=2002;urp;" &
#   /usr/bin/python3 protect.py
import os
import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


here = os.path.dirname(os.path.abspath(__file__))
context = uno.getComponentContext()
resolver = context.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", context)
remote = resolver.resolve("uno:socket,port=2002;urp;StarOffice.ComponentContext")
desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)
document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.join(here, "requisition_lines.fods")),
                                        "_blank", 0, (prop("Hidden", True),))
document.storeToURL(uno.systemPathToFileUrl(os.path.join(here, "protected.xls")),
                    (prop("FilterName", "MS Excel 97"), prop("Password", "secret")))
document.close(True)

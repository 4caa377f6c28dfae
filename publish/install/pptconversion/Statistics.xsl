<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html>
      <head><title>Publishing statistics</title></head>
      <body>
        <h1>Publishing statistics</h1>
        <table border="1">
          <xsl:for-each select="statistics/*">
            <tr>
              <th><xsl:value-of select="name()"/></th>
              <td><xsl:value-of select="."/></td>
            </tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>

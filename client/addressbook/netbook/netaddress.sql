-- The network address book (netaddress4.0.mdb), read-only on the user's
-- machine and kept current by the store's own thread. Each table's key is
-- unique, so that the store applies a row with one statement.
CREATE TABLE netaddress_ctrl (
  version TEXT DEFAULT '',
  lastmodifytime TEXT DEFAULT ''
);
INSERT INTO netaddress_ctrl (version, lastmodifytime) VALUES ('', '');

CREATE TABLE address_tbl (
  address_id INTEGER,
  address_type INTEGER,
  group_id INTEGER,
  address_name TEXT DEFAULT '',
  company TEXT DEFAULT '',
  tel_number TEXT DEFAULT '',
  fax_number TEXT DEFAULT '',
  email TEXT DEFAULT '',
  enterprise_id TEXT DEFAULT '',
  faxuser TEXT DEFAULT '',
  status INTEGER,
  UNIQUE (address_id)
);

CREATE TABLE enterprise_group (
  enterprise_id TEXT DEFAULT '',
  group_id INTEGER,
  group_name TEXT DEFAULT '',
  status INTEGER,
  UNIQUE (enterprise_id, group_id)
);

CREATE TABLE user_group (
  faxuser TEXT DEFAULT '',
  group_id INTEGER,
  netfaxno TEXT DEFAULT '',
  group_name TEXT DEFAULT '',
  status INTEGER,
  UNIQUE (faxuser, group_id)
);

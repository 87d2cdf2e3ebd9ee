-- Each register's last line found through the key's index: its last day first, then the
-- highest number of that day (a day's later files sort before its first by name).
CREATE OR REPLACE VIEW zeko.register_status AS
SELECT c.shop, c.register_no,
       l.day AS last_day, l.file AS last_file, l.number AS last_number,
       l.recorded_time AS last_recorded_time, l.received_at AS last_received_at,
       c.register_clock, c.server_clock,
       c.register_clock - c.server_clock AS clock_offset,
       abs(extract(epoch FROM c.register_clock - c.server_clock)) > 300 AS clock_disagrees
FROM zeko.register_contacts c
LEFT JOIN LATERAL (
  SELECT day, file, number, recorded_time, received_at FROM zeko.lines x
  WHERE x.shop = c.shop AND x.register_no = c.register_no
    AND x.day = (SELECT max(y.day) FROM zeko.lines y
                 WHERE y.shop = c.shop AND y.register_no = c.register_no)
  ORDER BY number DESC LIMIT 1
) l ON true;
